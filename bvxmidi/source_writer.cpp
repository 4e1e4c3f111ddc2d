#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>

#include "bvxmidi/bvxmidi.h"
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

void append_waits(std::string& text, int64_t ticks) {
    while (ticks > 0) {
        const int64_t part = std::min(ticks, kLongestDuration);
        append_line(text, "wait", part);
        ticks -= part;
    }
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

void append_statement_text(std::string& text, const Statement& statement,
                           const std::vector<std::string>& instruments, int64_t& current,
                           bool released) {
    const int64_t first = std::min(statement.duration, kLongestDuration);
    if (statement.is_note) {
        if (current != statement.instrument) {
            text += "using ";
            text += instruments[statement.instrument];
            text += '\n';
            current = statement.instrument;
        }
        Line line;
        (line << spell_note(statement.key, statement.flat).view() << ' ' << first).end(text);
    } else {
        append_line(text, released ? "wait" : "rest", first);
    }
    append_waits(text, statement.duration - first);
}

std::string marker_line(std::string_view kind) {
    return "; bvxc " + std::string(kind) + "\n";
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
    text += std::string(label) + " " + std::to_string(priority) + "\n{\n";
    int64_t current = -1;
    // A called block ends its last note itself: a rest right after the call is written
    // as a wait, where the source reader would make a rest that follows a note before
    // the call release a note a second time.
    bool after_call = false;
    // The main block's time, and the next bar line, for the bar comments.
    int64_t now = 0;
    std::size_t bar = 0;
    const auto mark_bars = [&](bool statement_begins) {
        while (bar < bars.lines.size() && bars.lines[bar] < now) {
            ++bar;
        }
        if (statement_begins && bar < bars.lines.size() && bars.lines[bar] == now) {
            append_line(text, "; bar", bars.numbers[bar]);
            ++bar;
        }
    };
    for (const BlockPlan::Piece& piece : plan.main) {
        if (piece.loop > 0) {
            // The body chooses its instrument itself: a pass after the first begins
            // with the instrument the body ended with. Bars are marked where it begins.
            mark_bars(true);
            text += "loop " + std::to_string(piece.loop) + "\n";
            current = -1;
            for (const Statement& statement : piece.statements) {
                append_statement_text(text, statement, instruments, current, after_call);
                after_call = false;
            }
            text += "endloop\n";
            now += block_length(piece.statements) * piece.loop;
            continue;
        }
        if (piece.call >= 0) {
            mark_bars(true);
            text += "call " + block_label(label, static_cast<std::size_t>(piece.call)) + "\n";
            now += block_length(plan.blocks[static_cast<std::size_t>(piece.call)]);
            after_call = true;
        }
        for (const Statement& statement : piece.statements) {
            mark_bars(true);
            append_statement_text(text, statement, instruments, current, after_call);
            now += statement.duration;
            after_call = false;
        }
    }
    text += "end\n}\n";
    for (std::size_t block = 0; block < plan.blocks.size(); ++block) {
        // A called block chooses its instrument itself: the source reads it after the
        // main block, whatever the main block chose last.
        int64_t chosen = -1;
        text += "\n" + block_label(label, block) + "\n{\n";
        for (const Statement& statement : plan.blocks[block]) {
            append_statement_text(text, statement, instruments, chosen, false);
        }
        text += "return\n}\n";
    }
    return text;
}

}  // namespace bvxmidi
