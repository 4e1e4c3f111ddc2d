#include "io/line_reader.h"

#include <algorithm>

#include "io/messages.h"

namespace {

constexpr std::size_t kChunk = 1 << 16;

}  // namespace

LineReader::LineReader(SourceFile& source, Reporter& reporter)
    : source_(source), reporter_(reporter), buffer_(kChunk + kLookahead) {}

void LineReader::fill(std::size_t wanted) {
    if (end_ - begin_ >= wanted || at_eof_) {
        return;
    }
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    base_ += begin_;
    end_ -= begin_;
    begin_ = 0;
    while (end_ < wanted && !at_eof_) {
        const std::size_t got = source_.read(buffer_.data() + end_, buffer_.size() - end_);
        if (source_.read_error() != 0) {
            // What was read may end in the middle of a line: nothing more is handed out.
            reporter_.report(msg::cant_read_source,
                             {source_.name(), std::strerror(source_.read_error())});
            stop_ = Stop::unreadable;
            at_eof_ = true;
            begin_ = end_;
            return;
        }
        if (first_nul_ == kNoNul) {
            const char* from = buffer_.data() + end_;
            if (const void* nul = std::memchr(from, '\0', got)) {
                const auto at = static_cast<std::size_t>(static_cast<const char*>(nul) - from);
                first_nul_ = base_ + end_ + at;
                limit_ = std::min<uint64_t>(limit_, first_nul_);
            }
        }
        end_ += got;
        at_eof_ = got == 0;
    }
    if (at_start_) {
        at_start_ = false;
        if (end_ >= 3 && std::memcmp(buffer_.data(), "\xEF\xBB\xBF", 3) == 0) {
            begin_ = 3;
        }
    }
}

bool LineReader::past_limit() {
    if (base_ + begin_ > kMaxSourceSize) {
        reporter_.report(msg::source_too_large, {source_.name()});
        stop_ = Stop::too_large;
        begin_ = end_;
        at_eof_ = true;
        return false;
    }
    // Pieces are taken in order, so the first to end past the NUL byte holds it.
    nul_ = true;
    return true;
}
