// Reads a source in lines of at most 255 characters, as the readers number them.
#pragma once

#include <cstring>
#include <memory>
#include <string_view>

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
    // In line: the readers call it for every line of every source.
    [[nodiscard]] bool read_line(std::string_view& piece) {
        if (end_ - begin_ < kLookahead) {
            fill(kLookahead);
        }
        if (begin_ == end_) {
            return false;
        }
        const char* start = buffer_.get() + begin_;
        // Blank lines are common enough in sources to skip the search for them.
        if (*start == '\n') {
            ++begin_;
            piece = std::string_view(start, 0);
            cut_ = false;
            return true;
        }
        const std::size_t available = end_ - begin_;
        const std::size_t window = available < kLookahead ? available : kLookahead;
        const void* found = std::memchr(start, '\n', window);
        if (found != nullptr) {
            const auto lf = static_cast<std::size_t>(static_cast<const char*>(found) - start);
            const bool crlf = lf > 0 && start[lf - 1] == '\r';
            const std::size_t text = crlf ? lf - 1 : lf;
            if (text + 1 <= kMaxPiece) {
                begin_ += lf + 1;
                piece = std::string_view(start, text);
                cut_ = false;
                return true;
            }
        }
        const std::size_t size = available < kMaxPiece ? available : kMaxPiece;
        begin_ += size;
        piece = std::string_view(start, size);
        // Unless the file ends here, the rest of the line comes as the next piece.
        cut_ = available > size;
        return true;
    }

    // True when the last piece was cut from a longer line whose rest comes next.
    bool cut() const { return cut_; }

  private:
    // The longest raw stretch one piece can need: 254 characters, CR and LF.
    static constexpr std::size_t kLookahead = kMaxPiece + 2;
    // Room for 64 KiB read at once after the unread rest of the last read.
    static constexpr std::size_t kBufferSize = (1 << 16) + kLookahead;

    // Makes at least `wanted` unread bytes available unless the file ends first; the
    // first fill skips a byte order mark.
    void fill(std::size_t wanted);

    SourceFile& source_;
    // kBufferSize bytes, of which those before end_ were read.
    std::unique_ptr<char[]> buffer_;
    std::size_t begin_ = 0;  // first unread byte
    std::size_t end_ = 0;    // one past the last byte read from the file
    bool at_eof_ = false;
    bool at_start_ = true;  // a byte order mark may stand here
    bool cut_ = false;
};
