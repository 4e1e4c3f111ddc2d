#include "driver/options.h"

#include <array>

#include "io/messages.h"
#include "io/options.h"

namespace {

// The rows in the order --help lists them; the enumerators name them.
enum Row : std::size_t { help, version, listing, symbols };

constexpr std::array<OptionInfo, 4> kOptions = {{
    {"help", 'h', "", &msg::option_help, true},
    {"version", '\0', "", &msg::option_version, true},
    {"listing", 'l', "FILE", &msg::option_listing, false},
    {"symbols", 's', "FILE", &msg::option_symbols, false},
}};

}  // namespace

std::optional<CommandLine> parse_command_line(const std::vector<std::string>& args,
                                              Reporter& reporter) {
    Expected<OptionsRead, OptionProblem> read = read_options(args, kOptions);
    if (!read) {
        reporter.report(read.error().needs_value ? msg::option_needs_value : msg::unknown_option,
                        {read.error().argument});
        reporter.report(msg::usage);
        return std::nullopt;
    }
    CommandLine line;
    for (GivenOption& option : read->given) {
        switch (option.row) {
            case help:
                line.options.help = true;
                break;
            case version:
                line.options.version = true;
                break;
            case listing:
                line.options.listing = std::move(option.value);
                break;
            case symbols:
                line.options.symbols = std::move(option.value);
                break;
        }
    }
    line.arguments = std::move(read->arguments);
    return line;
}

std::string options_help() {
    return options_help(kOptions);
}
