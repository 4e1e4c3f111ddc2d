#include "text/nearest_name.h"

#include <algorithm>
#include <vector>

#include "report/message.h"
#include "report/messages.h"

namespace {

// The edit distance between `a` and `b`, given up as soon as it exceeds `limit`.
std::size_t edit_distance(std::string_view a, std::string_view b, std::size_t limit) {
    const std::size_t longer = std::max(a.size(), b.size());
    const std::size_t shorter = std::min(a.size(), b.size());
    if (longer - shorter > limit) {
        return limit + 1;
    }
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) {
        row[j] = j;
    }
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        std::size_t row_best = row[0];
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            row[j] =
                std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
            row_best = std::min(row_best, row[j]);
        }
        if (row_best > limit) {
            return limit + 1;
        }
    }
    return row[b.size()];
}

}  // namespace

void NearestName::consider(std::string_view candidate) {
    if (candidate == name_ || best_distance_ == 1) {
        return;
    }
    const std::size_t distance = edit_distance(name_, candidate, best_distance_ - 1);
    if (distance < best_distance_ && distance < name_.size()) {
        best_distance_ = distance;
        best_.assign(candidate);
    }
}

std::string NearestName::hint() const {
    if (best_.empty()) {
        return {};
    }
    return message_text(Message{Stream::err, "", msg::kHintNearest, ""}, {best_});
}
