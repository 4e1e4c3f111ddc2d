#include "driver/options.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "instruments/equates_format.h"
#include "report/messages.h"
#include "text/nearest_name.h"
#include "text/options.h"

namespace {

// The options in the order --help lists them, a row each:
// X(enumerator, long name, letter, value, help, ends the run), which make the
// enumerators that name the rows and the table (text/options.h).
// clang-format off
#define BVXC_OPTIONS(X) \
    X(help, "help", 'h', "", msg::option_help, true) \
    X(version, "version", '\0', "", msg::option_version, true) \
    X(listing, "listing", 'l', "FILE", msg::option_listing, false) \
    X(symbols, "symbols", 's', "FILE", msg::option_symbols, false) \
    X(symbols_format, "symbols-format", '\0', "FORM", msg::option_symbols_format, false) \
    X(prefix, "prefix", '\0', "NAME", msg::option_prefix, false) \
    X(warning, "", 'W', "NAME", msg::option_warning, false) \
    X(messages, "messages", '\0', "FORM", msg::option_messages, false) \
    X(max_errors, "max-errors", '\0', "N", msg::option_max_errors, false) \
    /* end of the list */
// clang-format on

enum Row : std::size_t { BVXC_OPTIONS(OPTION_ROW_ENUMERATOR) };
constexpr auto kOptions = std::to_array<OptionInfo>({BVXC_OPTIONS(OPTION_ROW_INFO)});

// Applies one -W value: all, error, NAME or no-NAME; false when it names no warning.
bool apply_warning(std::string_view value, Options& options) {
    if (value == "all") {
        options.warnings.turn_all_on();
        return true;
    }
    if (value == "error" || value == "no-error") {
        options.warnings_are_errors = value == "error";
        return true;
    }
    const bool off = value.rfind("no-", 0) == 0;
    const std::optional<Warning> named = find_warning(off ? value.substr(3) : value);
    if (!named) {
        return false;
    }
    if (off) {
        options.warnings.turn_off(*named);
    } else {
        options.warnings.turn_on(*named);
    }
    return true;
}

// The option an unknown argument probably meant, as a hint: every spelling of the
// table's options, and every -W value.
std::string option_hint(std::string_view argument) {
    const std::string_view written = argument.substr(0, argument.find('='));
    std::vector<std::string> spellings;
    for (const OptionInfo& option : kOptions) {
        if (!option.long_name.empty()) {
            spellings.push_back("--" + std::string(option.long_name));
        }
        if (option.letter != '\0' && option.letter != 'W') {
            spellings.push_back(std::string{'-', option.letter});
        }
    }
    for (const std::string_view value : {"all", "error", "no-error"}) {
        spellings.push_back("-W" + std::string(value));
    }
    for (const auto& [which, name] : kWarningNames) {
        spellings.push_back("-W" + std::string(name));
        spellings.push_back("-Wno-" + std::string(name));
    }
    NearestName nearest(written);
    for (const std::string& spelling : spellings) {
        nearest.consider(spelling);
    }
    return nearest.hint();
}

// `items` as a help text lists them where its "{}" stands, one blank between two:
// wrapped under the help's column so that no line is wider than the widest of the
// other help lines.
std::string help_list(const Message& help, const std::vector<std::string>& items) {
    constexpr std::size_t kWidth = 88;
    // The help's first line begins at its column; the lines after carry their indent.
    const std::string_view text = help.text;
    const std::size_t at = text.find("{}");
    const std::size_t newline = text.rfind('\n', at);
    std::size_t column = newline == std::string_view::npos ? kHelpColumn + at : at - newline - 1;
    std::string list;
    for (const std::string& item : items) {
        if (!list.empty()) {
            if (column + 1 + item.size() > kWidth) {
                list += "\n" + std::string(kHelpColumn, ' ');
                column = kHelpColumn;
            } else {
                list += ' ';
                ++column;
            }
        }
        list += item;
        column += item.size();
    }
    return list;
}

// The warnings' names, as -W's help lists them: "truncation, trailing, ...".
std::string warning_names_help() {
    std::vector<std::string> items;
    for (const auto& [which, name] : kWarningNames) {
        items.push_back(std::string(name) + (&name == &kWarningNames.back().second ? "" : ","));
    }
    return help_list(msg::option_warning, items);
}

// The symbols forms, as --symbols-format's help lists them: "equ (the default), assign,
// ... or json (a map of the output)".
std::string symbols_forms_help() {
    std::vector<std::string> items;
    for (const SymbolsFormInfo& info : kSymbolsForms) {
        const bool last = &info == &kSymbolsForms.back();
        std::string item = last ? "or " + std::string(info.name) : std::string(info.name);
        if (!info.help.empty()) {
            item += " (" + std::string(info.help) + ")";
        }
        // "a, b, c or d": a comma after each but the last two.
        if (&info + 2 <= &kSymbolsForms.back()) {
            item += ',';
        }
        items.push_back(std::move(item));
    }
    return help_list(msg::option_symbols_format, items);
}

bool fail(Reporter& reporter, const Message& message, std::string_view argument) {
    const bool unknown = &message == &msg::unknown_option && reporter.wants_hints();
    reporter.report({}, message, {argument}, unknown ? option_hint(argument) : "");
    reporter.report({}, msg::usage);
    return false;
}

// The value of --max-errors: decimal digits alone; none when it is no whole number
// (or one too large to count).
std::optional<std::size_t> error_limit(std::string_view value) {
    std::size_t limit = 0;
    for (const char c : value) {
        if (c < '0' || c > '9' || limit > (SIZE_MAX - 9) / 10) {
            return std::nullopt;
        }
        limit = limit * 10 + static_cast<std::size_t>(c - '0');
    }
    return limit;
}

// Sets the file of an output option; an output named twice is an error, since only
// one of the two files could be written.
bool set_output(std::optional<std::string>& file, GivenOption& option, Reporter& reporter) {
    if (file) {
        return fail(reporter, msg::output_option_twice, option.argument);
    }
    file = std::move(option.value);
    return true;
}

}  // namespace

std::optional<OptionsAndArguments> parse_command_line(const std::vector<std::string>& args,
                                                      Reporter& reporter) {
    Expected<OptionsRead, OptionProblem> read = read_options(args, kOptions);
    if (!read) {
        if (const std::optional<std::string> unknown =
                apply_message_forms(read.error().given_before, messages, reporter)) {
            fail(reporter, msg::unknown_option, *unknown);
            return std::nullopt;
        }
        fail(reporter, read.error().needs_value ? msg::option_needs_value : msg::unknown_option,
             read.error().argument);
        return std::nullopt;
    }
    if (const std::optional<std::string> unknown =
            apply_message_forms(read->given, messages, reporter)) {
        fail(reporter, msg::unknown_option, *unknown);
        return std::nullopt;
    }
    OptionsAndArguments line;
    bool symbols_form_given = false;
    // Each of these sets one value, and a second would silently replace the first.
    bool prefix_given = false;
    bool max_errors_given = false;
    for (GivenOption& option : read->given) {
        switch (option.row) {
            case help:
                line.options.help = true;
                break;
            case version:
                line.options.version = true;
                break;
            case listing:
                if (!set_output(line.options.listing, option, reporter)) {
                    return std::nullopt;
                }
                break;
            case symbols:
                if (!set_output(line.options.symbols, option, reporter)) {
                    return std::nullopt;
                }
                break;
            case warning:
                if (!apply_warning(option.value, line.options)) {
                    fail(reporter, msg::unknown_option, option.argument);
                    return std::nullopt;
                }
                break;
            case symbols_format: {
                const auto* form =
                    std::find_if(kSymbolsForms.begin(), kSymbolsForms.end(),
                                 [&](const auto& row) { return row.name == option.value; });
                if (form == kSymbolsForms.end()) {
                    fail(reporter, msg::unknown_option, option.argument);
                    return std::nullopt;
                }
                line.options.symbols_form = form->form;
                symbols_form_given = true;
                break;
            }
            case prefix:
                if (prefix_given) {
                    fail(reporter, msg::option_twice, option.argument);
                    return std::nullopt;
                }
                prefix_given = true;
                if (!c_name(option.value)) {
                    fail(reporter, msg::option_value_no_name, option.argument);
                    return std::nullopt;
                }
                line.options.prefix = std::move(option.value);
                break;
            case messages:
                break;
            case max_errors: {
                if (max_errors_given) {
                    fail(reporter, msg::option_twice, option.argument);
                    return std::nullopt;
                }
                max_errors_given = true;
                const std::optional<std::size_t> limit = error_limit(option.value);
                if (!limit) {
                    fail(reporter, msg::option_value_no_number, option.argument);
                    return std::nullopt;
                }
                line.options.max_errors = *limit;
                break;
            }
        }
    }
    if (symbols_form_given && !line.options.symbols) {
        fail(reporter, msg::option_needs_symbols, "--symbols-format");
        return std::nullopt;
    }
    line.arguments = std::move(read->arguments);
    return line;
}

std::string options_help() {
    const std::string forms = symbols_forms_help();
    const std::string names = warning_names_help();
    std::array<std::string_view, kOptions.size()> row_values{};
    row_values[symbols_format] = forms;
    row_values[warning] = names;
    return options_help(kOptions, row_values);
}
