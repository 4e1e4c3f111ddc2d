// The options of the command line: arguments before the base address that begin
// with '-' and a letter, or with "--". Without options a run is the plain build of its
// mode.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "report/reporter.h"
#include "report/warning.h"

// The forms of the symbols file, a row each: X(enumerator, its name as
// --symbols-format takes it, what --help says of it, if anything). The list makes
// `SymbolsForm` and `kSymbolsForms`; the first form is the default.
// clang-format off
#define BVXC_SYMBOLS_FORMS(X) \
    X(equ, "equ", "the default")  /* assembler equates, as the equates file */ \
    X(assign, "assign", "")       /* assembler assignments */ \
    X(c, "c", "a C header") \
    X(json, "json", "a map of the output") \
    /* end of the list */
// clang-format on

#define BVXC_SYMBOLS_FORM_ENUMERATOR(form, ...) form,
enum class SymbolsForm { BVXC_SYMBOLS_FORMS(BVXC_SYMBOLS_FORM_ENUMERATOR) };
#undef BVXC_SYMBOLS_FORM_ENUMERATOR

struct SymbolsFormInfo {
    SymbolsForm form;
    std::string_view name;
    std::string_view help;
};

#define BVXC_SYMBOLS_FORM_INFO(form, name, help) SymbolsFormInfo{SymbolsForm::form, name, help},
inline constexpr auto kSymbolsForms =
    std::to_array<SymbolsFormInfo>({BVXC_SYMBOLS_FORMS(BVXC_SYMBOLS_FORM_INFO)});
#undef BVXC_SYMBOLS_FORM_INFO

struct Options {
    bool help = false;
    bool version = false;
    std::optional<std::string> listing;           // --listing FILE
    std::optional<std::string> symbols;           // --symbols FILE
    SymbolsForm symbols_form = SymbolsForm::equ;  // --symbols-format FORM
    std::string prefix;                           // --prefix NAME: begins every name written
    WarningSet warnings;                          // -Wall, -WNAME, -Wno-NAME
    bool warnings_are_errors = false;             // -Werror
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
