/*
 * Builds a message's text from its prefix, text and place. One Filler serves both patterns, so
 * values the text leaves over go on into the place; the prefix is copied without filling.
 */
#include "io/message.h"

namespace {

// Fills patterns one after another, taking the values in order across all of them.
class Filler {
  public:
    Filler(std::initializer_list<std::string_view> values, const SourcePlace& place)
        : next_(values.begin()), end_(values.end()), place_(place) {}

    void add(std::string& result, std::string_view pattern) {
        for (std::size_t at = 0; at < pattern.size();) {
            const std::string_view rest = pattern.substr(at);
            // Once the values run out, a further {} is copied as it stands.
            if (rest.substr(0, 2) == "{}" && next_ != end_) {
                // The value is appended and not scanned, so a name that holds {line} prints
                // unchanged.
                result += *next_++;
                at += 2;
            } else if (rest.substr(0, 6) == "{file}") {
                result += place_.file;
                at += 6;
            } else if (rest.substr(0, 6) == "{line}") {
                result += std::to_string(place_.line);
                at += 6;
            } else {
                // Going one character at a time keeps a lone brace, as in "Expecting '{'".
                result += pattern[at++];
            }
        }
    }

  private:
    // Points into the caller's list, so a Filler must not outlive the message_text call.
    const std::string_view* next_;
    const std::string_view* end_;
    const SourcePlace& place_;
};

}  // namespace

std::string message_text(const Message& message, std::initializer_list<std::string_view> values,
                         const SourcePlace& place) {
    std::string result(message.prefix);
    Filler filler(values, place);
    filler.add(result, message.text);
    filler.add(result, message.place);
    return result;
}
