/*
 * Splits a stream into lines through a fixed buffer. `next` takes what the buffer holds and calls
 * `refill` once it is used up, so a line may be joined from several chunks; after a failure or a
 * passed limit, `refill` reads no more.
 */
#include "bvxdis/text_lines.h"

#include <cstring>

#include "text/one_line.h"

bool TextLines::next(std::string& line) {
    line.clear();
    // Tells a last line without a line feed from the plain end: "a\nb" gives two lines, "a\n" one.
    bool began = false;
    for (;;) {
        if (at_ == size_ && !refill()) {
            // A last line without its line feed is a line too.
            if (stop_ != Stop::end_of_file || !began) {
                return false;
            }
            break;
        }
        began = true;
        const char* start = buffer_.data() + at_;
        const auto* lf = static_cast<const char*>(std::memchr(start, '\n', size_ - at_));
        const std::size_t taken =
            lf != nullptr ? static_cast<std::size_t>(lf - start) : size_ - at_;
        // This comes before number_ goes up, so the line at fault is number() + 1.
        if (line.size() + taken > kMaxLine) {
            stop_ = Stop::line_too_long;
            return false;
        }
        line.append(start, taken);
        at_ += taken;
        if (lf != nullptr) {
            ++at_;
            break;
        }
    }
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    ++number_;
    return true;
}

bool TextLines::refill() {
    if (at_end_ || stop_ != Stop::end_of_file) {
        return false;
    }
    in_.read(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
    // A short read sets failbit but not badbit; the next read then gets zero bytes, which marks
    // the end.
    if (in_.bad()) {
        stop_ = Stop::unreadable;
        return false;
    }
    at_ = 0;
    size_ = static_cast<std::size_t>(in_.gcount());
    read_ += size_;
    if (read_ > kMaxSize) {
        stop_ = Stop::too_large;
        return false;
    }
    at_end_ = size_ == 0;
    return !at_end_;
}

std::string shown_name(std::string_view name) {
    std::string shown;
    append_one_line(shown, name);
    return shown;
}

bool comment_or_blank(std::string_view line) {
    const std::size_t first = line.find_first_not_of(" \t");
    return first == std::string_view::npos || line[first] == ';';
}
