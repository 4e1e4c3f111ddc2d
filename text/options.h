// The options of a command line, for both programs: arguments at its start that
// begin with '-' and a letter, or with "--", read left to right; "--" alone ends them.
// A value is written "--name VALUE", "--name=VALUE", "-x VALUE" or "-xVALUE".
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "report/expected.h"
#include "report/message.h"
#include "report/reporter.h"

// One row of a program's option table.
struct OptionInfo {
    std::string_view long_name;  // empty for an option with its one-letter form only
    char letter;                 // its one-letter form, or '\0'
    std::string_view value;      // the value's name in the help; empty when it takes none
    const Message* help;         // what --help says it does
    bool ends_run;               // --help, --version: the first of these given decides
};

// A program's option list is one macro of rows
// X(enumerator, long name, letter, value, help message, ends the run); these make of it
// the enumerators that name the rows and the table:
//   enum Row : std::size_t { LIST(OPTION_ROW_ENUMERATOR) };
//   constexpr auto kOptions = std::to_array<OptionInfo>({LIST(OPTION_ROW_INFO)});
#define OPTION_ROW_ENUMERATOR(row, ...) row,
#define OPTION_ROW_INFO(row, long_name, letter, value, help, ends_run) \
    OptionInfo{long_name, letter, value, &help, ends_run},

struct GivenOption {
    std::size_t row;  // in the table
    std::string value;
    std::string argument;  // as written, for a message about its value
};

struct OptionsRead {
    std::vector<GivenOption> given;      // in the order given
    std::vector<std::string> arguments;  // what follows the options
};

// Why the options could not be read: an argument that looks like an option and is
// none of the table's (or gives a value to one that takes none), or one that lacks
// its value (or is given an empty one).
struct OptionProblem {
    bool needs_value = false;
    std::string argument;
    std::vector<GivenOption> given_before;  // the options read before it
};

// Reads the options at the start of `args`. Reading stops after an option that ends
// the run: the first such option decides, and what follows is not read.
Expected<OptionsRead, OptionProblem> read_options(const std::vector<std::string>& args,
                                                  std::span<const OptionInfo> table);

// The column where --help begins what an option does, after its names.
inline constexpr std::size_t kHelpColumn = 24;

// One line per option, as --help prints them after the usage text. Where
// `row_values` is given, one a row, a help text's "{}" takes its row's value.
std::string options_help(std::span<const OptionInfo> table,
                         std::span<const std::string_view> row_values = {});

// Sets on `reporter` the message form of each option in `given` at table row `row`
// ("--messages FORM": standard, gnu or json), the last one given holding; the argument
// of the first that names no form, as written, when one doesn't.
std::optional<std::string> apply_message_forms(const std::vector<GivenOption>& given,
                                               std::size_t row, Reporter& reporter);
