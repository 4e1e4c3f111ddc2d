#include "text/line_reader.h"

LineReader::LineReader(SourceFile& source)
    : source_(source), buffer_(std::make_unique_for_overwrite<char[]>(kBufferSize)) {
    if (source.too_large()) {
        // Refused at once: none of it is read.
        limit_ = Stop::too_large;
        at_eof_ = true;
    }
}

void LineReader::fill(std::size_t wanted) {
    if (end_ - begin_ >= wanted || at_eof_) {
        return;
    }
    std::memmove(buffer_.get(), buffer_.get() + begin_, end_ - begin_);
    base_ += begin_;
    end_ -= begin_;
    begin_ = 0;
    while (end_ < wanted && !at_eof_) {
        const std::size_t got = source_.read(buffer_.get() + end_, kBufferSize - end_);
        if (source_.read_error() != 0) {
            // What was read may end in the middle of a line: nothing more is handed out.
            stop_ = Stop::unreadable;
            at_eof_ = true;
            begin_ = end_;
            return;
        }
        const char* from = buffer_.get() + end_;
        end_ += got;
        at_eof_ = got == 0;
        limit(from, got);
    }
    if (at_start_) {
        at_start_ = false;
        if (end_ >= 3 && std::memcmp(buffer_.get(), "\xEF\xBB\xBF", 3) == 0) {
            begin_ = 3;
        }
    }
}

void LineReader::limit(const char* from, std::size_t got) {
    uint64_t limit = kMaxSourceSize;
    Stop reason = Stop::too_large;
    if (const void* nul = std::memchr(from, '\0', got)) {
        const uint64_t at =
            base_ + static_cast<uint64_t>(static_cast<const char*>(nul) - buffer_.get());
        if (at < limit) {
            limit = at;
            reason = Stop::nul;
        }
    }
    if (base_ + end_ > limit) {
        // Nothing after the limit is read or handed out.
        end_ = static_cast<std::size_t>(limit - base_);
        limit_ = reason;
        at_eof_ = true;
    }
}

bool LineReader::read_piece(std::string_view& piece, const char* start, std::size_t available) {
    const std::size_t size = available < kMaxPiece ? available : kMaxPiece;
    // The bytes handed out end before a NUL byte or the size bound: a piece that
    // reaches that end without its line feed holds the NUL or passes the bound,
    // unless it is a whole piece of a longer line.
    if (size == available && limit_ != Stop::end_of_file && !whole_piece(start, size)) {
        return at_end();
    }
    begin_ += size;
    piece = std::string_view(start, size);
    // Unless the file ends here, the rest of the line comes as the next piece.
    cut_ = available > size;
    return true;
}

bool LineReader::whole_piece(const char* start, std::size_t size) const {
    // A CR at its end may begin a CR LF pair past the bound, which would end the line.
    return size == kMaxPiece && (limit_ == Stop::nul || start[size - 1] != '\r');
}

bool LineReader::at_end() {
    if (limit_ != Stop::end_of_file && stop_ == Stop::end_of_file) {
        stop_ = limit_;
        begin_ = end_;
    }
    return false;
}
