/*
 * Finds the closest spelling for a misspelt word. Each call of consider measures one candidate
 * with edit_distance and keeps it only if it beats the best so far, so the limit passed down
 * tightens as better candidates turn up. The text from hint reflects only the candidates weighed
 * before it is called.
 */
#include "text/nearest_name.h"

#include <algorithm>
#include <vector>

#include "report/message.h"
#include "report/messages.h"

namespace {

// The edit distance between `a` and `b`, where a swap of two neighbouring characters
// is one edit; given up as soon as it exceeds `limit`.
std::size_t edit_distance(std::string_view a, std::string_view b, std::size_t limit) {
    const std::size_t longer = std::max(a.size(), b.size());
    const std::size_t shorter = std::min(a.size(), b.size());
    if (longer - shorter > limit) {
        return limit + 1;
    }
    const std::size_t width = b.size() + 1;
    // Three rows: the one before the last, the last, and the one being made.
    std::vector<std::size_t> rows(3 * width);
    std::size_t* before = rows.data();
    std::size_t* last = before + width;
    std::size_t* row = last + width;
    for (std::size_t j = 0; j <= b.size(); ++j) {
        last[j] = j;
    }
    for (std::size_t i = 1; i <= a.size(); ++i) {
        row[0] = i;
        std::size_t row_best = row[0];
        for (std::size_t j = 1; j <= b.size(); ++j) {
            row[j] = std::min(
                {last[j] + 1, row[j - 1] + 1, last[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
            // For "ab" against "ba" this gives before[0] + 1 = 1, where two substitutions would
            // cost 2.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
                row[j] = std::min(row[j], before[j - 2] + 1);
            }
            row_best = std::min(row_best, row[j]);
        }
        // Later rows can't come back under the limit: a swap reaches back two rows, but that row's
        // smallest value is at least the limit, and the swap adds one.
        if (row_best > limit) {
            return limit + 1;
        }
        std::swap(before, last);
        std::swap(last, row);
    }
    return last[b.size()];
}

}  // namespace

void NearestName::consider(std::string_view candidate, Kind kind) {
    // Skipping an exact match keeps best_distance_ at 1 or more, so the subtraction below can't
    // wrap; an empty best_ can then mean that nothing was near enough.
    if (candidate.empty() || candidate == name_) {
        return;
    }
    // Otherwise "lo" would be offered for "loop", only two deletions away.
    if (kind == Kind::alias && candidate.size() <= 2 && name_.size() > 3) {
        return;
    }
    const bool tie_wins = kind == Kind::name && best_kind_ == Kind::alias;
    const std::size_t limit = tie_wins ? best_distance_ : best_distance_ - 1;
    const std::size_t distance = edit_distance(name_, candidate, limit);
    const bool nearer = distance < best_distance_ || (tie_wins && distance == best_distance_);
    // A one-character name never gets a hint, as any other candidate is at least one edit away.
    if (nearer && distance <= 2 && distance < name_.size()) {
        best_distance_ = distance;
        best_kind_ = kind;
        best_.assign(candidate);
    }
}

std::string NearestName::hint() const {
    return best_.empty() ? std::string() : hint_text(best_);
}

bool begins_a_number(std::string_view text) {
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    const auto hex = [&](char c) {
        return digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    };
    if (text.empty()) {
        return false;
    }
    if (digit(text[0])) {
        return true;
    }
    if (text.size() < 2) {
        return false;
    }
    // "$C" passes, but "%C" and "-C" don't.
    return (text[0] == '$' && hex(text[1])) ||
           ((text[0] == '%' || text[0] == '-') && digit(text[1]));
}

std::string hint_text(std::string_view text) {
    return message_text(Message{.text = msg::kHintNearest}, {text});
}
