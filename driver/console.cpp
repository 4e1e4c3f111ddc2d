/*
 * Writes message texts to the two streams by length, as raw bytes, so a percent sign prints as it
 * stands and no text needs a terminating zero.
 */
#include "driver/console.h"

#include <string>

namespace {

void put(std::FILE* stream, std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stream);
}

}  // namespace

void Console::progress(std::string_view text) {
    put(out_, text);
}

void Console::error(std::string_view text) {
    put(err_, text);
}

void Console::error_at(std::string_view text, std::string_view source, int64_t line) {
    put(err_, text);
    put(err_, " ");
    put(err_, source);
    put(err_, ",");
    put(err_, std::to_string(line));
    put(err_, "\n");
}

// "bad '", "x", "' in", "a.txt" and 3 print "bad 'x' in a.txt,3"; error_at adds the space and the
// line feed.
void Console::error_quoting(std::string_view first, std::string_view token, std::string_view second,
                            std::string_view source, int64_t line) {
    put(err_, first);
    put(err_, token);
    error_at(second, source, line);
}

void Console::flush() {
    std::fflush(out_);
    std::fflush(err_);
}
