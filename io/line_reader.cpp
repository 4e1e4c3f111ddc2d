#include "io/line_reader.h"

namespace {

constexpr std::size_t kChunk = 1 << 16;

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
    if (at_start_) {
        at_start_ = false;
        if (end_ >= 3 && std::memcmp(buffer_.data(), "\xEF\xBB\xBF", 3) == 0) {
            begin_ = 3;
        }
    }
}
