#include "io/reporter.h"

void Reporter::report(const Message& message, std::initializer_list<std::string_view> values) {
    const std::string text = message_text(message, values, place());
    std::fwrite(text.data(), 1, text.size(), message.stream == Stream::out ? out_ : err_);
}

void Reporter::flush() {
    std::fflush(out_);
    std::fflush(err_);
}
