#include "driver/options.h"

#include <array>

#include "io/messages.h"

namespace {

// One option: its long name, its one-letter form (or none), whether it takes a
// value, and its line of help.
struct OptionInfo {
    std::string_view long_name;
    char letter;
    std::string_view value;  // the value's name in the help, empty when it takes none
    std::string_view help;
    std::optional<std::string> Options::*field;  // where a value goes; none for flags
    bool Options::*flag;
};

constexpr std::array<OptionInfo, 4> kOptions = {{
    {"help", 'h', "", "print this help and exit", nullptr, &Options::help},
    {"version", '\0', "", "print the version and exit", nullptr, &Options::version},
    {"listing", 'l', "FILE", "write a listing of the output, line by line, to FILE",
     &Options::listing, nullptr},
    {"symbols", 's', "FILE", "write assembler equates of every address and size to FILE",
     &Options::symbols, nullptr},
}};

bool looks_like_option(const std::string& arg) {
    return arg.size() >= 2 && arg[0] == '-' &&
           (arg[1] == '-' || (arg[1] >= 'a' && arg[1] <= 'z') || (arg[1] >= 'A' && arg[1] <= 'Z'));
}

// The option an argument names, with the value written into it ("--name=VALUE",
// "-xVALUE"), if any.
const OptionInfo* find_option(const std::string& arg, std::optional<std::string>& inline_value) {
    if (arg.rfind("--", 0) == 0) {
        const std::size_t equals = arg.find('=');
        const std::string_view name = std::string_view(arg).substr(2, equals - 2);
        if (equals != std::string::npos) {
            inline_value = arg.substr(equals + 1);
        }
        for (const OptionInfo& option : kOptions) {
            if (option.long_name == name) {
                return &option;
            }
        }
        return nullptr;
    }
    for (const OptionInfo& option : kOptions) {
        if (option.letter != '\0' && arg[1] == option.letter) {
            if (arg.size() > 2) {
                inline_value = arg.substr(2);
            }
            return &option;
        }
    }
    return nullptr;
}

std::optional<CommandLine> refuse(Reporter& reporter, const Message& message,
                                  const std::string& arg) {
    reporter.report(message, {arg});
    reporter.report(msg::usage);
    return std::nullopt;
}

}  // namespace

std::optional<CommandLine> parse_command_line(const std::vector<std::string>& args,
                                              Reporter& reporter) {
    CommandLine line;
    std::size_t at = 0;
    for (; at < args.size() && looks_like_option(args[at]); ++at) {
        const std::string& arg = args[at];
        if (arg == "--") {
            ++at;
            break;
        }
        std::optional<std::string> value;
        const OptionInfo* option = find_option(arg, value);
        if (option == nullptr || (option->value.empty() && value)) {
            return refuse(reporter, msg::unknown_option, arg);
        }
        if (option->value.empty()) {
            line.options.*(option->flag) = true;
            // The first option that ends the run decides; what follows is not read.
            if (line.options.help || line.options.version) {
                return line;
            }
            continue;
        }
        if (!value || value->empty()) {
            if (value || at + 1 >= args.size()) {
                return refuse(reporter, msg::option_needs_value, arg);
            }
            value = args[++at];
        }
        line.options.*(option->field) = *value;
    }
    line.arguments.assign(args.begin() + static_cast<std::ptrdiff_t>(at), args.end());
    return line;
}

std::string options_help() {
    std::string text;
    for (const OptionInfo& option : kOptions) {
        std::string names =
            option.letter != '\0' ? std::string("-") + option.letter + ", " : "    ";
        names += "--" + std::string(option.long_name);
        if (!option.value.empty()) {
            names += " " + std::string(option.value);
        }
        names.resize(std::max<std::size_t>(names.size() + 2, 22), ' ');
        text += "  " + names + std::string(option.help) + "\n";
    }
    return text;
}
