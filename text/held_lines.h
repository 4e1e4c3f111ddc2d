// Lines a reader reads again, where it goes on after an error: a line whose meaning
// the next one decides is held until that one is read, and may then be read before it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class HeldLines {
  public:
    // At most this many lines wait with the held one for the line that decides it.
    static constexpr std::size_t kMaxFollowing = 64;

    // Keeps `piece`, line `line`, until the next line decides it.
    void hold(std::string_view piece, int64_t line) {
        held_.assign(piece);
        held_line_ = line;
        holding_ = true;
        following_.clear();
    }
    // Keeps `piece`, line `line`, after the held line, when it doesn't decide it yet (a
    // header's commands between a name and its `{`); false when too many wait already.
    [[nodiscard]] bool follow(std::string_view piece, int64_t line) {
        if (following_.size() >= kMaxFollowing) {
            return false;
        }
        following_.push_back({std::string(piece), line, false});
        return true;
    }
    bool holding() const { return holding_; }
    std::string_view held() const { return held_; }
    int64_t held_line() const { return held_line_; }
    // The held line was decided without being read again.
    void drop() {
        holding_ = false;
        following_.clear();
    }

    // The held line is read again, then the lines that followed it, and then, unless
    // none is given, `piece` (line `line`), which they came before.
    void read_held_again(std::string_view piece = {}, int64_t line = 0) {
        holding_ = false;
        queue_.clear();
        queue_.push_back({held_, held_line_, true});
        for (Entry& entry : following_) {
            queue_.push_back(std::move(entry));
        }
        following_.clear();
        if (line != 0) {
            queue_.push_back({std::string(piece), line, false});
        }
        size_ = queue_.size();
        next_ = 0;
    }
    // Whether a line waits to be read again: asked of every line, so it compares two
    // counts kept here.
    bool waiting() const { return next_ < size_; }
    // The next line to read again, its number, and whether it is the held one; the text
    // lasts until the next call.
    std::string_view next(int64_t& line, bool& was_held) {
        const Entry& entry = queue_[next_++];
        line = entry.line;
        was_held = entry.held;
        return entry.text;
    }

  private:
    struct Entry {
        std::string text;
        int64_t line = 0;
        bool held = false;
    };

    std::string held_;
    int64_t held_line_ = 0;
    bool holding_ = false;
    std::vector<Entry> following_;
    std::vector<Entry> queue_;
    std::size_t size_ = 0;  // of queue_
    std::size_t next_ = 0;
};
