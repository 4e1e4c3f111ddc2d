// Lines a reader reads again, where it goes on after an error: a line whose meaning
// the next one decides is held until that one is read, and may then be read before it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// What a reader that goes on after an error does with a line before handling it: handle
// it, pass over it (a line of a failed block, or one held), or read the held line again
// first.
enum class LineStep { handle, pass, read_held_again };

class HeldLines {
  public:
    // Keeps `piece`, line `line`, until the next line decides it.
    void hold(std::string_view piece, int64_t line) {
        held_.assign(piece);
        held_line_ = line;
        holding_ = true;
    }
    bool holding() const { return holding_; }
    std::string_view held() const { return held_; }
    int64_t held_line() const { return held_line_; }
    // The held line was decided without being read again.
    void drop() { holding_ = false; }

    // The held line is read again, and then, unless none is given, `piece` (line
    // `line`), which the held one came before.
    void read_held_again(std::string_view piece = {}, int64_t line = 0) {
        holding_ = false;
        queue_[0] = {held_, held_line_, true};
        size_ = 1;
        if (line != 0) {
            queue_[1] = {std::string(piece), line, false};
            size_ = 2;
        }
        next_ = 0;
    }
    // Whether a line waits to be read again.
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
    std::array<Entry, 2> queue_;
    std::size_t size_ = 0;
    std::size_t next_ = 0;
};
