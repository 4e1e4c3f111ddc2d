/*
 * Turns the leading options of a command line into a list of table rows with their values, lays
 * out the same table as help text, and applies the message forms that were read. read_options
 * walks the arguments, asks find_option for each one's row and inline value, and stops at the
 * first problem. The row index ties the parts together, so a list must be used with the table it
 * was read from. Values aren't checked against a set while reading; apply_message_forms does that
 * for its own row afterwards.
 */
#include "text/options.h"

#include <algorithm>
#include <array>
#include <optional>

namespace {

// A lone "-" or a number such as "-5" is no option, so it ends the options and becomes the first
// argument. The length test also lets find_option read arg[1] and cut from index 2.
bool looks_like_option(const std::string& arg) {
    const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    return arg.size() >= 2 && arg[0] == '-' && (arg[1] == '-' || letter(arg[1]));
}

// The row an argument names, with the value written into it ("--name=VALUE",
// "-xVALUE"), if any; none when no row has that name.
std::optional<std::size_t> find_option(const std::string& arg, std::span<const OptionInfo> table,
                                       std::optional<std::string>& inline_value) {
    const bool long_form = arg.rfind("--", 0) == 0;
    const std::size_t equals = arg.find('=');
    // For "--listing=a" `equals` is 9 and the name is the 7 characters "listing"; without a '='
    // the count is huge and substr stops at the end.
    const std::string_view name = std::string_view(arg).substr(2, equals - 2);
    for (std::size_t row = 0; row < table.size(); ++row) {
        // The test for an empty name keeps "--=x" from matching a letter-only row.
        if (long_form && !table[row].long_name.empty() && table[row].long_name == name) {
            if (equals != std::string::npos) {
                inline_value = arg.substr(equals + 1);
            }
            return row;
        }
        if (!long_form && table[row].letter != '\0' && arg[1] == table[row].letter) {
            if (arg.size() > 2) {
                inline_value = arg.substr(2);
            }
            return row;
        }
    }
    return std::nullopt;
}

}  // namespace

Expected<OptionsRead, OptionProblem> read_options(const std::vector<std::string>& args,
                                                  std::span<const OptionInfo> table) {
    OptionsRead read;
    std::size_t at = 0;
    for (; at < args.size() && looks_like_option(args[at]); ++at) {
        const std::string& arg = args[at];
        if (arg == "--") {
            ++at;
            break;
        }
        std::optional<std::string> value;
        const std::optional<std::size_t> row = find_option(arg, table, value);
        // One-letter options can't be grouped: "-ab" gives `a` the value "b", which fails here
        // when `a` takes none.
        if (!row || (table[*row].value.empty() && value)) {
            return Unexpected{OptionProblem{false, arg, std::move(read.given)}};
        }
        if (table[*row].value.empty()) {
            read.given.push_back({*row, "", arg});
            // What follows is dropped, so `arguments` stays empty.
            if (table[*row].ends_run) {
                return read;
            }
            continue;
        }
        std::string written = arg;
        if (!value || value->empty()) {
            // An empty value is none: "-l ''" as "--listing=".
            if (value || at + 1 >= args.size() || args[at + 1].empty()) {
                return Unexpected{OptionProblem{true, arg, std::move(read.given)}};
            }
            // The next argument is taken even when it begins with '-'; stepping `at` keeps it from
            // being read as an option.
            value = args[++at];
            written += " " + *value;
        }
        read.given.push_back({*row, std::move(*value), std::move(written)});
    }
    read.arguments.assign(args.begin() + static_cast<std::ptrdiff_t>(at), args.end());
    return read;
}

std::string options_help(std::span<const OptionInfo> table,
                         std::span<const std::string_view> row_values) {
    std::string text;
    for (std::size_t row = 0; row < table.size(); ++row) {
        const OptionInfo& option = table[row];
        std::string names;
        if (option.long_name.empty()) {
            // A letter-only option is written with its value joined on: -WNAME.
            names = std::string("-") + option.letter + std::string(option.value);
        } else {
            // Four spaces are as wide as "-x, ", so the long names line up.
            names = option.letter != '\0' ? std::string("-") + option.letter + ", " : "    ";
            names += "--";
            names += option.long_name;
            if (!option.value.empty()) {
                names += " ";
                names += option.value;
            }
        }
        // The help begins at its column, on a line of its own after names too long for it.
        if (names.size() + 2 > kHelpColumn - 2) {
            names += "\n" + std::string(kHelpColumn, ' ');
        } else {
            // Padding to 22 plus the two-space indent below makes 24; names of 21 characters or
            // more took the other branch.
            names.resize(kHelpColumn - 2, ' ');
        }
        const std::span<const std::string_view> values = row < row_values.size()
                                                             ? row_values.subspan(row, 1)
                                                             : std::span<const std::string_view>();
        text += "  " + names + message_text(*option.help, values) + "\n";
    }
    return text;
}

std::optional<std::string> apply_message_forms(const std::vector<GivenOption>& given,
                                               std::size_t row, Reporter& reporter) {
    constexpr std::array<std::pair<std::string_view, MessageForm>, 3> kForms = {{
        {"standard", MessageForm::standard},
        {"gnu", MessageForm::gnu},
        {"json", MessageForm::json},
    }};
    for (const GivenOption& option : given) {
        if (option.row != row) {
            continue;
        }
        const auto* form = std::find_if(kForms.begin(), kForms.end(), [&](const auto& named) {
            return named.first == option.value;
        });
        if (form == kForms.end()) {
            // Forms set by earlier options stay in force on the reporter.
            return option.argument;
        }
        reporter.set_form(form->second);
    }
    return std::nullopt;
}
