// What the server answers about a place in a song's source: hover, definitions and
// references, completion and the symbols of a source. Places are lines (1-based) and
// bytes of them; the server turns them into the editor's positions.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "bvxlsp/song_view.h"

struct Hover {
    std::string text;  // Markdown
    SourceRange range;
};

std::optional<Hover> hover(const SongView& song, const SongSource& source, int64_t line,
                           std::size_t byte);

// Where the name at the place is defined: a called label's block, a used instrument's
// definition.
std::vector<SourceRange> definition(const SongView& song, const SongSource& source, int64_t line,
                                    std::size_t byte);

// Every place that names what the name at the place names, its definition first when
// `with_definition`.
std::vector<SourceRange> references(const SongView& song, const SongSource& source, int64_t line,
                                    std::size_t byte, bool with_definition);

enum class CompletionKind { command, note, instrument, label };

struct Completion {
    std::string label;
    CompletionKind kind = CompletionKind::command;
    std::string detail;
};

std::vector<Completion> completion(const SongView& song, const SongSource& source, int64_t line,
                                   std::size_t byte);

struct Symbol {
    std::string name;
    std::string detail;     // its size
    bool is_block = false;  // a block of a track source, else a definition
    int64_t line = 0;
    int64_t last_line = 0;
    std::size_t start = 0;  // the name on its line
    std::size_t end = 0;
};

std::vector<Symbol> symbols(const SongView& song, const SongSource& source);
