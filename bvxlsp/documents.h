// The documents the editor has open: their texts as the editor holds them, which the
// server reads instead of the files while they are open.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bvxlsp/positions.h"

struct Document {
    std::string uri;
    std::string path;  // the file the URI names
    std::string text;
    int64_t version = 0;
    std::vector<std::size_t> starts;  // where each line of `text` begins

    std::string_view line(std::size_t number) const { return line_text(text, starts, number); }
};

// A position as the editor gives it: a line and a character offset in its encoding.
struct Position {
    int64_t line = 0;
    int64_t character = 0;
};

// A change the editor sends: a range replaced by `text`, or, without a range, the whole
// text.
struct Change {
    std::optional<std::pair<Position, Position>> range;
    std::string text;
};

class DocumentStore {
  public:
    // Opens (or opens again) the document `uri` for the file `path`.
    void open(const std::string& uri, std::string path, std::string text, int64_t version);
    // Applies `changes` in order; false, with the document as it was, when one names a
    // range outside it or the document is not open.
    [[nodiscard]] bool change(const std::string& uri, const std::vector<Change>& changes,
                              int64_t version, PositionEncoding encoding);
    void close(const std::string& uri);

    const Document* find(std::string_view uri) const;
    // The open document of the file `path`, or none.
    const Document* find_path(std::string_view path) const;
    const std::map<std::string, Document, std::less<>>& all() const { return documents_; }

  private:
    std::map<std::string, Document, std::less<>> documents_;  // by URI
};

// The byte offset in `document` of `position`; none when it lies outside the text.
std::optional<std::size_t> offset_of(const Document& document, const Position& position,
                                     PositionEncoding encoding);
