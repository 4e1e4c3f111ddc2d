#include <algorithm>

#include "bvxmidi/bvxmidi.h"

namespace bvxmidi {

namespace {

// The most ticks one duration holds: a longer one goes on in waits.
constexpr int64_t kLongestDuration = 65535;

void append_line(std::string& text, std::string_view word, int64_t value) {
    text += word;
    text += ' ';
    text += std::to_string(value);
    text += '\n';
}

void append_waits(std::string& text, int64_t ticks) {
    while (ticks > 0) {
        const int64_t part = std::min(ticks, kLongestDuration);
        append_line(text, "wait", part);
        ticks -= part;
    }
}

}  // namespace

std::string block_label(std::string_view label, std::size_t number) {
    return std::string(label) + "_p" + std::to_string(number + 1);
}

void append_statement_text(std::string& text, const Statement& statement,
                           const std::vector<std::string>& instruments, int64_t& current,
                           bool released) {
    const int64_t first = std::min(statement.duration, kLongestDuration);
    if (statement.is_note) {
        if (current != statement.instrument) {
            text += "using " + instruments[statement.instrument] + "\n";
            current = statement.instrument;
        }
        append_line(text, note_name(statement.key), first);
    } else {
        append_line(text, released ? "wait" : "rest", first);
    }
    append_waits(text, statement.duration - first);
}

std::string track_source_text(const VoicePlan& plan, const std::vector<std::string>& instruments,
                              std::string_view label, int priority, std::string_view header) {
    std::string text(header);
    text += std::string(label) + " " + std::to_string(priority) + "\n{\n";
    int64_t current = -1;
    // A called block ends its last note itself: a rest right after the call is written
    // as a wait, where the source reader would make a rest that follows a note before
    // the call release a note a second time.
    bool after_call = false;
    for (const VoicePlan::Piece& piece : plan.main) {
        if (piece.call >= 0) {
            text += "call " + block_label(label, static_cast<std::size_t>(piece.call)) + "\n";
            after_call = true;
        }
        for (const Statement& statement : piece.statements) {
            append_statement_text(text, statement, instruments, current, after_call);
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
