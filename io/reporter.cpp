/*
 * Writes each message, filled in with the current place, to the stream it names.
 */
#include "io/reporter.h"

void Reporter::report(const Message& message, std::initializer_list<std::string_view> values) {
    const std::string text = message_text(message, values, place());
    std::fwrite(text.data(), 1, text.size(), message.stream == Stream::out ? out_ : err_);
}

bool Reporter::flush() {
    // ferror also catches earlier failed writes, whose result report drops.
    const bool out = std::fflush(out_) == 0 && std::ferror(out_) == 0;
    const bool err = std::fflush(err_) == 0 && std::ferror(err_) == 0;
    return out && err;
}
