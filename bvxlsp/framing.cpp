/*
 * Splits a byte stream into messages and writes messages back out. MessageReader::next takes
 * header lines up to an empty one, then as many body bytes as they announced, both from one buffer
 * that fill tops up from the descriptor. `read_at_` marks how much of the buffer is used up; bytes
 * read beyond one message stay there for the next. On the way out, framed puts the header before a
 * body and write_all sends the bytes.
 */
#include "bvxlsp/framing.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace {

// A header line longer than this is no header of the protocol: what follows its first
// bytes is passed over.
constexpr std::size_t kMaxHeaderLine = 4096;

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The length a "Content-Length:" header gives, found anywhere in the line so that the
// reader finds its feet again after bytes that were no message; none when there is
// no such header or its number is none.
std::optional<std::size_t> content_length(std::string_view line) {
    // Has to be lower case, since the comparison lowers only the line's characters.
    constexpr std::string_view kName = "content-length:";
    const auto at = std::search(line.begin(), line.end(), kName.begin(), kName.end(),
                                [](char a, char b) { return lower(a) == b; });
    if (at == line.end()) {
        return std::nullopt;
    }
    std::string_view value =
        line.substr(static_cast<std::size_t>(at - line.begin()) + kName.size());
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) {
        value.remove_prefix(1);
    }
    std::size_t length = 0;
    std::size_t digits = 0;
    for (const char c : value) {
        if (c < '0' || c > '9') {
            break;
        }
        // Up to this bound, ten times `length` plus a digit of 9 still fits. SIZE_MAX is over
        // kMaxMessageSize, so next keeps none of such a body.
        if (length > (SIZE_MAX - 9) / 10) {
            return SIZE_MAX;  // longer than any message kept
        }
        length = length * 10 + static_cast<std::size_t>(c - '0');
        ++digits;
    }
    // "12 x" gives 12, but a value that doesn't start with a digit gives none.
    if (digits == 0) {
        return std::nullopt;
    }
    return length;
}

}  // namespace

bool MessageReader::fill() {
    // Used bytes are discarded here so the buffer doesn't grow for ever. A part still unread is
    // moved to the front only once over 1 MiB has been used, which spares a move at every read.
    if (read_at_ > 0 && read_at_ == buffer_.size()) {
        buffer_.clear();
        read_at_ = 0;
    } else if (read_at_ > (1U << 20)) {
        buffer_.erase(0, read_at_);
        read_at_ = 0;
    }
    char chunk[1 << 16];
    for (;;) {
        const ssize_t got = ::read(descriptor_, chunk, sizeof chunk);
        if (got > 0) {
            buffer_.append(chunk, static_cast<std::size_t>(got));
            return true;
        }
        if (got < 0 && errno == EINTR) {
            continue;
        }
        return false;
    }
}

bool MessageReader::input_waiting() const {
    // The buffer is asked first because poll sees only what is still on the descriptor. Its
    // timeout of 0 returns at once; a hang-up also counts as waiting, and the next read then
    // reports the end.
    if (read_at_ < buffer_.size()) {
        return true;
    }
    pollfd poll_entry{descriptor_, POLLIN, 0};
    return ::poll(&poll_entry, 1, 0) > 0;
}

std::optional<std::string> MessageReader::header_line() {
    std::string line;
    for (;;) {
        const std::size_t end = buffer_.find('\n', read_at_);
        const std::size_t stop = end == std::string::npos ? buffer_.size() : end;
        // An overlong line keeps its first 4096 bytes but is still read through to its line end.
        if (line.size() < kMaxHeaderLine) {
            line.append(buffer_, read_at_, std::min(stop - read_at_, kMaxHeaderLine - line.size()));
        }
        if (end != std::string::npos) {
            read_at_ = end + 1;
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            return line;
        }
        // What was searched is already in `line`, so it is marked as used before fill may clear
        // the buffer. A last line without a line end is given up.
        read_at_ = buffer_.size();
        if (!fill()) {
            return std::nullopt;
        }
    }
}

MessageReader::Result MessageReader::next(std::string& body) {
    std::optional<std::size_t> length;
    bool any_header = false;
    for (;;) {
        std::optional<std::string> line = header_line();
        if (!line) {
            return Result::end;
        }
        if (line->empty()) {
            if (!any_header) {
                continue;  // blank lines between messages
            }
            break;
        }
        any_header = true;
        if (const std::optional<std::size_t> given = content_length(*line)) {
            // If the length is given more than once, the last one counts.
            length = given;
        }
    }
    // Without a length there is no telling where the body ends, so nothing is skipped: the next
    // call reads what follows as header lines.
    if (!length) {
        return Result::dropped;
    }
    // A body that is too long is still counted off below, so that the next call starts at the
    // following header.
    const bool kept = *length <= kMaxMessageSize;
    body.clear();
    if (kept) {
        body.reserve(*length);
    }
    std::size_t left = *length;
    while (left > 0) {
        // The stream may end in mid-body, so `body` is whole only with Result::message.
        if (read_at_ == buffer_.size() && !fill()) {
            return Result::end;
        }
        const std::size_t take = std::min(left, buffer_.size() - read_at_);
        if (kept) {
            body.append(buffer_, read_at_, take);
        }
        read_at_ += take;
        left -= take;
    }
    return kept ? Result::message : Result::dropped;
}

std::string framed(std::string_view body) {
    // The length counts bytes, not characters, as the reader does.
    std::string message = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
    message += body;
    return message;
}

bool write_all(int descriptor, std::string_view bytes) {
    // write may take only part of the bytes, so the rest is offered again. A result of 0 counts as
    // failure, which keeps the loop from spinning.
    while (!bytes.empty()) {
        const ssize_t wrote = ::write(descriptor, bytes.data(), bytes.size());
        if (wrote < 0 && errno == EINTR) {
            continue;
        }
        if (wrote <= 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(wrote));
    }
    return true;
}
