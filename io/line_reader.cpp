#include "io/line_reader.h"

#include <cstring>

namespace {

constexpr std::size_t kChunk = 1 << 16;
// The longest raw stretch one piece can need: 254 characters, CR and LF.
constexpr std::size_t kLookahead = LineReader::kMaxPiece + 2;

}  // namespace

LineReader::LineReader(SourceFile& source) : source_(source), buffer_(kChunk + kLookahead) {}

void LineReader::fill(std::size_t wanted) {
    if (end_ - begin_ >= wanted || at_eof_) {
        return;
    }
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
    while (end_ < wanted && !at_eof_) {
        const std::size_t got = source_.read(buffer_.data() + end_, buffer_.size() - end_);
        end_ += got;
        // A read error ends the source like end of file does.
        at_eof_ = got == 0;
    }
}

bool LineReader::read_line(std::string_view& piece) {
    if (end_ - begin_ < kLookahead) {
        fill(kLookahead);
    }
    if (at_start_) {
        at_start_ = false;
        if (end_ - begin_ >= 3 && std::memcmp(buffer_.data() + begin_, "\xEF\xBB\xBF", 3) == 0) {
            begin_ += 3;
        }
    }
    if (begin_ == end_) {
        return false;
    }
    const char* start = buffer_.data() + begin_;
    // Blank lines are common enough in sources to skip the search for them.
    if (*start == '\n') {
        ++begin_;
        piece = std::string_view(start, 0);
        return true;
    }
    const std::size_t available = end_ - begin_;
    const std::size_t window = available < kLookahead ? available : kLookahead;
    const void* found = std::memchr(start, '\n', window);
    if (found != nullptr) {
        const std::size_t lf = static_cast<std::size_t>(static_cast<const char*>(found) - start);
        const bool crlf = lf > 0 && start[lf - 1] == '\r';
        const std::size_t text = crlf ? lf - 1 : lf;
        if (text + 1 <= kMaxPiece) {
            begin_ += lf + 1;
            piece = std::string_view(start, text);
            return true;
        }
    }
    const std::size_t size = available < kMaxPiece ? available : kMaxPiece;
    begin_ += size;
    piece = std::string_view(start, size);
    return true;
}
