// What a source shows of its names, read from its text alone, so that navigation and
// completion work on a source that does not build: the definitions and blocks it opens,
// the instruments its `using` lines name and the labels its `call` lines name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "driver/run.h"

enum class NameUse {
    definition,  // an instrument's or effect's name line, or a block's label line
    instrument,  // the name after `using`
    label,       // the label after `call`
};

// A name in a source: its line (1-based), where it begins on the line (a byte), and
// the line of the `}` that ends a definition or block (0 while none does).
struct NameAt {
    std::string name;
    NameUse use = NameUse::definition;
    int64_t line = 0;
    std::size_t column = 0;
    int64_t last_line = 0;
};

struct ScannedSource {
    std::vector<NameAt> names;  // in the order of the text
};

ScannedSource scan_source(std::string_view text, SourceKind kind);

// A word of a line: where it begins and what it holds.
struct WordAt {
    std::size_t start = 0;
    std::string_view text;
};

// The words of a line as the readers take them, up to a comment.
std::vector<WordAt> line_words(std::string_view line);
