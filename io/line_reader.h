// Reads a source in lines of at most 255 characters, as the readers number them.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "io/source_file.h"

class LineReader {
  public:
    static constexpr std::size_t kMaxPiece = 255;

    explicit LineReader(SourceFile& source);

    // The next piece without its line feed: a line of up to 255 characters
    // counting its line feed, where a CR LF pair counts as the line feed alone.
    // A longer line comes in several pieces. The view lasts until the next call.
    // A UTF-8 byte order mark at the very start of the source is skipped.
    // False at end of file.
    [[nodiscard]] bool read_line(std::string_view& piece);

  private:
    // Makes at least `wanted` unread bytes available unless the file ends first.
    void fill(std::size_t wanted);

    SourceFile& source_;
    std::vector<char> buffer_;
    std::size_t begin_ = 0;  // first unread byte
    std::size_t end_ = 0;    // one past the last byte read from the file
    bool at_eof_ = false;
    bool at_start_ = true;  // a byte order mark may stand here
};
