#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>

#include "bvxmidi/bvxmidi.h"
#include "music/track_commands.h"
#include "text/one_line.h"

namespace bvxmidi {

namespace {

// The most ticks one duration holds: a longer one goes on in waits.
constexpr int64_t kLongestDuration = 65535;

// One source line, made in place and appended to the text in one piece.
class Line {
  public:
    Line& operator<<(std::string_view word) {
        const std::size_t size = std::min(word.size(), bytes_.size() - size_);
        std::copy_n(word.data(), size, bytes_.data() + size_);
        size_ += size;
        return *this;
    }
    Line& operator<<(char c) {
        if (size_ < bytes_.size()) {
            bytes_[size_++] = c;
        }
        return *this;
    }
    Line& operator<<(int64_t value) {
        char* const end = bytes_.data() + bytes_.size();
        size_ = static_cast<std::size_t>(std::to_chars(bytes_.data() + size_, end, value).ptr -
                                         bytes_.data());
        return *this;
    }
    void end(std::string& text) {
        *this << '\n';
        text.append(bytes_.data(), size_);
    }

  private:
    // A word, a blank and a number of up to 20 digits, and the line feed.
    std::array<char, 64> bytes_{};
    std::size_t size_ = 0;
};

void append_line(std::string& text, std::string_view word, int64_t value) {
    Line line;
    (line << word << ' ' << value).end(text);
}

// The most bytes of comment one header line holds: the source readers take a line of
// up to 255 bytes, its "; " and line feed included, and read what goes beyond as a
// line of its own.
constexpr std::size_t kCommentRoom = 252;

// Appends `words` as comment lines, going on over as many as they need; a line is cut
// before a UTF-8 sequence, not inside one.
void append_comment(std::string& text, std::string_view words) {
    do {
        const std::size_t most = std::min(words.size(), kCommentRoom);
        std::size_t cut = most;
        while (cut > 0 && cut < words.size() &&
               (static_cast<unsigned char>(words[cut]) & 0xC0) == 0x80) {
            --cut;
        }
        // Bytes that are no UTF-8 at all are cut where the line is full.
        cut = cut == 0 ? most : cut;
        text += "; ";
        text += words.substr(0, cut);
        text += '\n';
        words.remove_prefix(cut);
    } while (!words.empty());
}

int64_t block_length(const std::vector<Statement>& statements) {
    int64_t ticks = 0;
    for (const Statement& statement : statements) {
        ticks += statement.duration;
    }
    return ticks;
}

}  // namespace

std::string header_text(std::string_view file, std::string_view what, const Settings& settings) {
    std::string origin(file);
    origin += ": ";
    append_one_line(origin, what);
    origin += ", converted by bvxmidi from ";
    append_one_line(origin, settings.midi_file);
    std::string text;
    append_comment(text, origin);
    append_comment(text, "options:" + options_used(settings));
    return text;
}

std::string block_label(std::string_view label, std::size_t number) {
    return std::string(label) + "_p" + std::to_string(number + 1);
}

std::string marker_line(std::string_view kind) {
    return "; bvxc " + std::string(kind) + "\n";
}

namespace {

// The lines of a voice's track source, in order, given to `lines`: the writer of the
// text and the counter of its bytes go the same way through a plan, so that the bytes
// counted are those of the source written. Each statement: its instrument where it
// changes (`current`, -1 for none chosen), then its line, and the waits a duration
// too long for one line goes on in.
template <typename Lines>
void walk_statement(Lines& lines, const Statement& statement, int64_t& current, bool released) {
    const int64_t first = std::min(statement.duration, kLongestDuration);
    if (statement.is_note) {
        if (current != statement.instrument) {
            lines.using_instrument(statement.instrument);
            current = statement.instrument;
        }
        lines.note(statement, first);
    } else {
        lines.rest(first, released);
    }
    for (int64_t ticks = statement.duration - first; ticks > 0;) {
        const int64_t part = std::min(ticks, kLongestDuration);
        lines.wait(part);
        ticks -= part;
    }
}

template <typename Lines>
void walk_plan(const BlockPlan& plan, const Bars& bars, Lines& lines) {
    lines.main_block();
    int64_t current = -1;
    // A called block ends its last note itself: a rest right after the call is written
    // as a wait, where the source reader would make a rest that follows a note before
    // the call release a note a second time.
    bool after_call = false;
    // The main block's time, and the next bar line, for the bar comments.
    int64_t now = 0;
    std::size_t bar = 0;
    const auto mark_bars = [&] {
        while (bar < bars.lines.size() && bars.lines[bar] < now) {
            ++bar;
        }
        if (bar < bars.lines.size() && bars.lines[bar] == now) {
            lines.bar(bars.numbers[bar]);
            ++bar;
        }
    };
    for (const BlockPlan::Piece& piece : plan.main) {
        if (piece.loop > 0) {
            // The body chooses its instrument itself: a pass after the first begins
            // with the instrument the body ended with. Bars are marked where it begins.
            mark_bars();
            lines.loop(piece.loop);
            current = -1;
            for (const Statement& statement : piece.statements) {
                walk_statement(lines, statement, current, after_call);
                after_call = false;
            }
            lines.endloop();
            now += block_length(piece.statements) * piece.loop;
            continue;
        }
        if (piece.call >= 0) {
            mark_bars();
            lines.call(static_cast<std::size_t>(piece.call));
            now += block_length(plan.blocks[static_cast<std::size_t>(piece.call)]);
            after_call = true;
        }
        for (const Statement& statement : piece.statements) {
            mark_bars();
            walk_statement(lines, statement, current, after_call);
            now += statement.duration;
            after_call = false;
        }
    }
    lines.main_end();
    for (std::size_t block = 0; block < plan.blocks.size(); ++block) {
        // A called block chooses its instrument itself: the source reads it after the
        // main block, whatever the main block chose last.
        int64_t chosen = -1;
        lines.called_block(block);
        for (const Statement& statement : plan.blocks[block]) {
            walk_statement(lines, statement, chosen, false);
        }
        lines.called_end();
    }
}

// The text of the lines.
class TextLines {
  public:
    TextLines(std::string& text, const std::vector<std::string>& instruments,
              std::string_view label, int priority)
        : text_(text), instruments_(instruments), label_(label), priority_(priority) {}

    void main_block() {
        text_ += label_;
        text_ += ' ';
        text_ += std::to_string(priority_);
        text_ += "\n{\n";
    }
    void bar(uint32_t number) { append_line(text_, "; bar", number); }
    void using_instrument(uint32_t instrument) {
        text_ += "using ";
        text_ += instruments_[instrument];
        text_ += '\n';
    }
    void note(const Statement& statement, int64_t ticks) {
        Line line;
        (line << spell_note(statement.key, statement.flat).view() << ' ' << ticks).end(text_);
    }
    void rest(int64_t ticks, bool released) {
        append_line(text_, released ? "wait" : "rest", ticks);
    }
    void wait(int64_t ticks) { append_line(text_, "wait", ticks); }
    void loop(int count) { append_line(text_, "loop", count); }
    void endloop() { text_ += "endloop\n"; }
    void call(std::size_t block) {
        text_ += "call ";
        text_ += block_label(label_, block);
        text_ += '\n';
    }
    void main_end() { text_ += "end\n}\n"; }
    void called_block(std::size_t block) {
        text_ += '\n';
        text_ += block_label(label_, block);
        text_ += "\n{\n";
    }
    void called_end() { text_ += "return\n}\n"; }

  private:
    std::string& text_;
    const std::vector<std::string>& instruments_;
    std::string_view label_;
    int priority_;
};

// The bytes the music layer encodes for each line, block by block, each event sized
// by the music layer's `track_event_size`. What this follows is which event a line
// writes: a note sends its instrument (select and number) once a block, after a loop
// or a call begins and after a new `using`, else the one-byte same-instrument event; a
// rest that ends a note is a note-off rest, any other rest a wait; `end` is priority 0.
class ByteLines {
  public:
    explicit ByteLines(const std::vector<uint8_t>& numbers) : numbers_(numbers) {}

    void main_block() { open(); }
    void bar(uint32_t) {}
    void using_instrument(uint32_t instrument) {
        const uint8_t number = numbers_[instrument];
        if (!chosen_ || number != current_) {
            current_ = number;
            chosen_ = true;
            sent_ = false;
        }
    }
    void note(const Statement&, int64_t ticks) {
        last_was_note_ = true;
        add(track_event_size(sent_ ? TrackOpcode::same_instrument : TrackOpcode::select_instrument,
                             static_cast<uint32_t>(ticks)));
        sent_ = true;
    }
    void rest(int64_t ticks, bool released) {
        if (!released && last_was_note_) {
            last_was_note_ = false;
            add(track_event_size(TrackOpcode::note_off_rest, static_cast<uint32_t>(ticks)));
        } else {
            wait(ticks);
        }
    }
    void wait(int64_t) { add(track_event_size(TrackOpcode::wait)); }
    void loop(int) {
        sent_ = false;
        add(track_event_size(TrackOpcode::loop));
    }
    void endloop() { add(track_event_size(TrackOpcode::endloop)); }
    void call(std::size_t) {
        sent_ = false;
        add(track_event_size(TrackOpcode::call));
    }
    void main_end() { add(track_event_size(TrackOpcode::priority)); }
    void called_block(std::size_t) { open(); }
    void called_end() { add(track_event_size(TrackOpcode::return_)); }

    std::vector<std::size_t> take() { return std::move(blocks_); }

  private:
    void open() {
        blocks_.push_back(0);
        sent_ = false;
        last_was_note_ = false;
    }
    void add(std::size_t bytes) { blocks_.back() += bytes; }

    const std::vector<uint8_t>& numbers_;
    std::vector<std::size_t> blocks_;
    uint8_t current_ = 0;
    bool chosen_ = false;
    bool sent_ = false;
    bool last_was_note_ = false;
};

}  // namespace

void append_statement_text(std::string& text, const Statement& statement,
                           const std::vector<std::string>& instruments, int64_t& current,
                           bool released) {
    TextLines lines(text, instruments, "", 0);
    walk_statement(lines, statement, current, released);
}

std::string track_source_text(const BlockPlan& plan, const std::vector<std::string>& instruments,
                              std::string_view label, int priority, std::string_view header,
                              const Bars& bars) {
    std::size_t statements = 0;
    for (const BlockPlan::Piece& piece : plan.main) {
        statements += piece.statements.size() + 1;
    }
    for (const std::vector<Statement>& block : plan.blocks) {
        statements += block.size() + 4;
    }
    // Most statements take a line of a dozen bytes or fewer.
    std::string text;
    text.reserve(header.size() + 12 * statements + 64);
    text += header;
    TextLines lines(text, instruments, label, priority);
    walk_plan(plan, bars, lines);
    return text;
}

std::vector<std::size_t> track_block_bytes(const BlockPlan& plan,
                                           const std::vector<uint8_t>& numbers) {
    ByteLines lines(numbers);
    walk_plan(plan, {}, lines);
    return lines.take();
}

}  // namespace bvxmidi
