// Reads a source in lines of at most 255 characters, as the readers number them.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

#include "files/source_file.h"

class LineReader {
  public:
    static constexpr std::size_t kMaxPiece = 255;

    // Why reading ended: the end of the source, a read that failed, a source larger
    // than kMaxSourceSize, or a piece that holds a NUL byte.
    enum class Stop { end_of_file, unreadable, too_large, nul };

    // A read error, the size bound and a NUL byte end the reading; the reader reports
    // them, by `stop`.
    explicit LineReader(SourceFile& source);

    // The next piece without its line feed: a line of up to 255 characters
    // counting its line feed, where a CR LF pair counts as the line feed alone.
    // A longer line comes in several pieces. The view lasts until the next call.
    // A UTF-8 byte order mark at the very start of the source is skipped.
    // False at end of file, and at once after a read error, for the piece that reaches
    // beyond the size bound and for the piece that holds the first NUL byte; `stop`
    // tells which.
    [[nodiscard]] bool read_line(std::string_view& piece) {
        if (end_ - begin_ < kLookahead) {
            fill(kLookahead);
        }
        const std::size_t begin = begin_;
        const std::size_t available = end_ - begin;
        if (available == 0) {
            return at_end();
        }
        const char* start = buffer_.get() + begin;
        // A blank line: nothing to search.
        if (*start == '\n') {
            begin_ = begin + 1;
            piece = std::string_view(start, 0);
            cut_ = false;
            return true;
        }
        const std::size_t window = available < kLookahead ? available : kLookahead;
        const void* found = std::memchr(start, '\n', window);
        if (found != nullptr) {
            const auto lf = static_cast<std::size_t>(static_cast<const char*>(found) - start);
            const bool crlf = lf > 0 && start[lf - 1] == '\r';
            const std::size_t text = crlf ? lf - 1 : lf;
            if (text + 1 <= kMaxPiece) {
                begin_ = begin + lf + 1;
                piece = std::string_view(start, text);
                cut_ = false;
                return true;
            }
        }
        return read_piece(piece, start, available);
    }

    // True when the last piece was cut from a longer line whose rest comes next.
    bool cut() const { return cut_; }
    // Why the last call of read_line gave false.
    Stop stop() const { return stop_; }

  private:
    // The longest raw stretch one piece can need: 254 characters, CR and LF.
    static constexpr std::size_t kLookahead = kMaxPiece + 2;
    // Room for 64 KiB read at once after the unread rest of the last read.
    static constexpr std::size_t kBufferSize = (1 << 16) + kLookahead;

    // Makes at least `wanted` unread bytes available unless the file ends first; the
    // first fill skips a byte order mark.
    void fill(std::size_t wanted);
    // Ends what is handed out before the first NUL byte, or the bound, among the `got`
    // bytes just read at `from`.
    void limit(const char* from, std::size_t got);
    // A piece without its line feed: the first 255 characters of a longer line, or the
    // last bytes before the end of the source, a NUL byte or the size bound.
    bool read_piece(std::string_view& piece, const char* start, std::size_t available);
    // False, once the reason is known.
    bool at_end();
    // Whether the piece that ends at the limit is the same whatever follows it.
    bool whole_piece(const char* start, std::size_t size) const;

    SourceFile& source_;
    // kBufferSize bytes, of which those before end_ were read.
    std::unique_ptr<char[]> buffer_;
    std::size_t begin_ = 0;  // first unread byte
    std::size_t end_ = 0;    // one past the last byte read from the file, or the limit
    uint64_t base_ = 0;      // bytes of the source before the buffer's first
    bool at_eof_ = false;
    bool at_start_ = true;  // a byte order mark may stand here
    bool cut_ = false;
    Stop limit_ = Stop::end_of_file;  // what ends the bytes in the buffer: too_large or nul
    Stop stop_ = Stop::end_of_file;
};
