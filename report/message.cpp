/*
 * Builds message strings by copying patterns and replacing the brace fields in them. Each call
 * makes one `Filler`, whose position in the values carries over from one pattern to the next. The
 * filler only points at the values and the place, so both must outlive it.
 */
#include "report/message.h"

#include <algorithm>

#include "report/utf8.h"

namespace {

// Fills patterns one after another, taking the values in order across all of them.
class Filler {
  public:
    Filler(std::span<const std::string_view> values, const SourcePlace& place,
           std::string_view warning, Fill fill = Fill::as_given)
        : next_(values.data()),
          end_(values.data() + values.size()),
          place_(place),
          warning_(warning),
          fill_(fill) {}

    void add(std::string& result, std::string_view pattern) {
        std::size_t at = 0;
        while (at < pattern.size()) {
            // The text up to the next brace goes in as it is.
            const std::size_t brace = std::min(pattern.find('{', at), pattern.size());
            result.append(pattern, at, brace - at);
            at = brace;
            if (at < pattern.size()) {
                // The step is the field's length in the pattern, not the value's, so braces inside
                // a value are never read as fields.
                at += put_field(result, pattern.substr(at));
            }
        }
    }

  private:
    // Fills the field `rest` begins with and returns its length; a brace that begins
    // no field stands for itself.
    std::size_t put_field(std::string& result, std::string_view rest) {
        // Once the values are used up, `{}` falls through and is printed as it stands: "{}: {}"
        // with the one value "a" gives "a: {}".
        if (rest.starts_with("{}") && next_ != end_) {
            put(result, *next_++);
            return 2;
        }
        if (rest.starts_with("{file}")) {
            put(result, place_.file);
            return 6;
        }
        if (rest.starts_with("{line}")) {
            result += std::to_string(place_.line);
            return 6;
        }
        if (rest.starts_with("{warning}")) {
            result += warning_;
            return 9;
        }
        result += '{';
        // Passes over the brace alone; `add` then copies what follows, so "{x}" comes out whole.
        return 1;
    }

    void put(std::string& result, std::string_view value) const {
        if (fill_ == Fill::printable) {
            append_printable(result, value);
        } else {
            result += value;
        }
    }

    const std::string_view* next_;
    const std::string_view* end_;
    const SourcePlace& place_;
    std::string_view warning_;
    Fill fill_;
};

}  // namespace

std::string message_text(const Message& message, std::span<const std::string_view> values,
                         const SourcePlace& place, Fill fill) {
    std::string result(message.prefix);
    Filler filler(values, place, message.warning_name, fill);
    filler.add(result, message.text);
    // Goes on with the values the text left: where the text has no `{}`, the place takes the first
    // one.
    filler.add(result, message.place);
    return result;
}

std::string record_text(const Message& message, std::span<const std::string_view> values) {
    std::string result;
    // A named object, as the filler keeps a reference to it; a temporary would be gone before
    // `add` runs.
    const SourcePlace no_place;
    Filler filler(values, no_place, message.warning_name);
    filler.add(result, message.record.empty() ? message.text : message.record);
    return result;
}
