// One message a program prints, as its catalogue defines it, and how its
// text is filled in.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "report/warning.h"

enum class Stream { out, err };

// A message in three parts, so that each part can be shown on its own: the prefix
// ("Error- " from the compilers, "ERROR- " from the command, or none), the text, and
// the place, which names the source place where the message has one and ends the line.
// In text and place, "{}" stands for the next value given with the message, "{file}"
// and "{line}" for the source place, "{warning}" for the warning's name.
// The one-line forms (--messages) show the text alone, or `record` where the text
// would not serve as one line; it takes the same values.
// A catalogue row names the parts it has; a message goes to standard error unless its
// row says `.stream = Stream::out`.
struct Message {
    Stream stream = Stream::err;
    std::string_view prefix = {};
    std::string_view text;
    std::string_view place = {};
    std::string_view record = {};
    Warning warning = {};
    // The warning's name, as -WNAME spells it: filled in by the catalogue from `warning`.
    std::string_view warning_name = {};

    bool is_warning() const { return warning != Warning{}; }
    bool is_error() const { return stream == Stream::err && !is_warning(); }
};

// Where in the sources a message points: a file, a line and the 1-based byte column of
// the word at fault in that line; 0 stands for no line, or no column.
struct SourcePlace {
    std::string file;
    int64_t line = 0;
    int64_t column = 0;
};

// How the values and the file go into a message: as given, or with their control
// characters (0x00-0x1F, 0x7F, U+0080-U+009F) as '?' (`append_printable`).
enum class Fill { as_given, printable };

// The whole message: prefix, text and place, with each "{}" replaced by the next of
// `values` and "{file}" and "{line}" by `place`; other braces stand for themselves.
std::string message_text(const Message& message, std::span<const std::string_view> values,
                         const SourcePlace& place = {}, Fill fill = Fill::as_given);
inline std::string message_text(const Message& message,
                                std::initializer_list<std::string_view> values,
                                const SourcePlace& place = {}, Fill fill = Fill::as_given) {
    return message_text(message, std::span(values.begin(), values.size()), place, fill);
}

// The text alone, or the record text where there is one, filled in with `values`: what
// the one-line forms show.
std::string record_text(const Message& message, std::span<const std::string_view> values);
inline std::string record_text(const Message& message,
                               std::initializer_list<std::string_view> values) {
    return record_text(message, std::span(values.begin(), values.size()));
}
