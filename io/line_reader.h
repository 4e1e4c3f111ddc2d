// Reads a source in lines of at most 255 characters, as the readers number them.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "io/reporter.h"
#include "io/source_file.h"

class LineReader {
  public:
    static constexpr std::size_t kMaxPiece = 255;

    // Why reading ended: the end of the source, a read that failed, or a source
    // larger than kMaxSourceSize.
    enum class Stop { end_of_file, unreadable, too_large };

    // A read error and the size bound are reported through `reporter`.
    LineReader(SourceFile& source, Reporter& reporter);

    // The next piece without its line feed: a line of up to 255 characters
    // counting its line feed, where a CR LF pair counts as the line feed alone.
    // A longer line comes in several pieces. The view lasts until the next call.
    // A UTF-8 byte order mark at the very start of the source is skipped.
    // False at end of file, and at once after a read error or for the piece that
    // reaches beyond the size bound, both reported; `stop` tells which.
    // In line: the readers call it for every line of every source.
    [[nodiscard]] bool read_line(std::string_view& piece) {
        if (end_ - begin_ < kLookahead) {
            fill(kLookahead);
        }
        if (begin_ == end_) {
            return false;
        }
        const char* start = buffer_.data() + begin_;
        // Blank lines are common enough in sources to skip the search for them.
        if (*start == '\n') {
            ++begin_;
            piece = std::string_view(start, 0);
            cut_ = false;
            return checked();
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
                return checked();
            }
        }
        const std::size_t size = available < kMaxPiece ? available : kMaxPiece;
        begin_ += size;
        piece = std::string_view(start, size);
        // Unless the file ends here, the rest of the line comes as the next piece.
        cut_ = available > size;
        return checked();
    }

    // True when the last piece was cut from a longer line whose rest comes next.
    bool cut() const { return cut_; }
    // True from the piece that holds the source's first NUL byte on.
    bool holds_nul() const { return nul_; }
    // Why the last call of read_line gave false.
    Stop stop() const { return stop_; }

  private:
    // The longest raw stretch one piece can need: 254 characters, CR and LF.
    static constexpr std::size_t kLookahead = kMaxPiece + 2;
    static constexpr uint64_t kNoNul = UINT64_MAX;

    // Makes at least `wanted` unread bytes available unless the file ends first; the
    // first fill skips a byte order mark.
    void fill(std::size_t wanted);

    // Whether the piece just taken lies within the size bound; the first piece that ends
    // past a NUL byte is marked as holding it. Every other piece passes one comparison.
    bool checked() { return base_ + begin_ <= limit_ || past_limit(); }
    bool past_limit();

    SourceFile& source_;
    Reporter& reporter_;
    std::vector<char> buffer_;
    std::size_t begin_ = 0;  // first unread byte
    std::size_t end_ = 0;    // one past the last byte read from the file
    uint64_t base_ = 0;      // bytes of the source before the buffer's first
    uint64_t first_nul_ = kNoNul;
    uint64_t limit_ = kMaxSourceSize;  // the smaller of the bound and the first NUL's place
    bool at_eof_ = false;
    bool at_start_ = true;  // a byte order mark may stand here
    bool cut_ = false;
    bool nul_ = false;
    Stop stop_ = Stop::end_of_file;
};
