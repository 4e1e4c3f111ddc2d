/*
 * Refills the buffer that read_line takes its pieces from: unread bytes move to the front, then
 * the source is read until enough are there or it ends. The move overwrites the text that earlier
 * views point to.
 */
#include "io/line_reader.h"

LineReader::LineReader(SourceFile& source)
    : source_(source), buffer_(std::make_unique_for_overwrite<char[]>(kBufferSize)) {}

void LineReader::fill(std::size_t wanted) {
    if (end_ - begin_ >= wanted || at_eof_) {
        return;
    }
    // The unread rest may overlap its new place, which memcpy would not allow.
    std::memmove(buffer_.get(), buffer_.get() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
    // One read may bring fewer bytes than wanted.
    while (end_ < wanted && !at_eof_) {
        const std::size_t got = source_.read(buffer_.get() + end_, kBufferSize - end_);
        end_ += got;
        // A read error ends the source like end of file does.
        at_eof_ = got == 0;
    }
    if (at_start_) {
        at_start_ = false;
        if (end_ >= 3 && std::memcmp(buffer_.get(), "\xEF\xBB\xBF", 3) == 0) {
            begin_ = 3;
        }
    }
}
