#include "report/message.h"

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
        for (std::size_t at = 0; at < pattern.size();) {
            const std::string_view rest = pattern.substr(at);
            if (rest.substr(0, 2) == "{}" && next_ != end_) {
                put(result, *next_++);
                at += 2;
            } else if (rest.substr(0, 6) == "{file}") {
                put(result, place_.file);
                at += 6;
            } else if (rest.substr(0, 6) == "{line}") {
                result += std::to_string(place_.line);
                at += 6;
            } else if (rest.substr(0, 9) == "{warning}") {
                result += warning_;
                at += 9;
            } else {
                result += pattern[at++];
            }
        }
    }

  private:
    // The rule of append_one_line, written out: sharing it here made the compiler stop
    // inlining it into the listing, which calls it for every source line.
    void put(std::string& result, std::string_view value) const {
        const std::size_t from = result.size();
        result += value;
        if (fill_ == Fill::printable) {
            for (std::size_t i = from; i < result.size(); ++i) {
                const auto byte = static_cast<unsigned char>(result[i]);
                if (byte < 0x20 || byte == 0x7F) {
                    result[i] = '?';
                }
            }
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
    filler.add(result, message.place);
    return result;
}

std::string record_text(const Message& message, std::span<const std::string_view> values) {
    std::string result;
    const SourcePlace no_place;
    Filler filler(values, no_place, message.warning_name);
    filler.add(result, message.record.empty() ? message.text : message.record);
    return result;
}
