// The options of the command line: arguments before the base address that begin
// with '-' and a letter, or with "--". Without options a run builds what the base
// address and the sources name, and prints only the progress lines and errors.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "report/reporter.h"
#include "report/warning.h"

// The form of the symbols file: assembler equates (as the equates file), assembler
// assignments, a C header, or a JSON map.
enum class SymbolsForm { equ, assign, c, json };

struct Options {
    bool help = false;
    bool version = false;
    std::optional<std::string> listing;           // --listing FILE
    std::optional<std::string> symbols;           // --symbols FILE
    SymbolsForm symbols_form = SymbolsForm::equ;  // --symbols-format FORM
    std::string prefix;                           // --prefix NAME: begins every name written
    WarningSet warnings;                          // -Wall, -WNAME, -Wno-NAME
    bool warnings_are_errors = false;             // -Werror
    MessageForm form = MessageForm::standard;     // --messages FORM
    std::size_t max_errors = kDefaultMaxErrors;   // --max-errors N, for the one-line forms
};

// What the command line says: its options, and the arguments after them.
struct OptionsAndArguments {
    Options options;
    std::vector<std::string> arguments;  // the base address and what follows it
};

// Reads the options at the start of `args`, left to right, up to the first argument
// that is none or up to "--"; none after reporting an unknown option or a missing
// value with the usage text. The message form given is set on `reporter` first, so
// that even these messages take it.
std::optional<OptionsAndArguments> parse_command_line(const std::vector<std::string>& args,
                                                      Reporter& reporter);

// The option lines --help prints after the usage text.
std::string options_help();
