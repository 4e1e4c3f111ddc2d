// The "did you mean" hints of the one-line message forms: what a misspelt word, a
// note written another way or a command glued to its number is taken for.
#include <gtest/gtest.h>

#include "instruments/instrument_commands.h"
#include "music/notes.h"
#include "music/track_commands.h"
#include "report/messages.h"
#include "text/nearest_name.h"

namespace {

std::string meant(std::string_view text) {
    return "did you mean '" + std::string(text) + "'?";
}

TEST(Hints, WordsInATrackBlock) {
    const struct {
        std::string word;
        std::string hint;
    } cases[] = {
        // Notes written another way win over any command.
        {"c#4", meant("cs4")},
        {"G#3", meant("gs3")},
        {"e5", meant("e.5")},
        {"a4", meant("a.4")},
        {"C.4", meant("c.4")},
        {"b-1", meant("b.-1")},
        // A command glued to its number is split.
        {"r5", meant("r 5")},
        {"rest5", meant("rest 5")},
        {"pan$80", meant("pan $80")},
        {"w%101", meant("w %101")},
        // A swap of neighbours is one change; a full name wins a tie with an alias.
        {"pna", meant("pan")},
        {"brk", meant("break")},
        {"retrun", meant("return")},
        {"usnig", meant("using")},
        {"priorty", meant("priority")},
        {"smaple", meant("sample")},
        {"endlop", meant("endloop")},
        {"wiat", meant("wait")},
        {"clal", meant("call")},
        {"ptch", meant("pitch")},
        {"lop", meant("loop")},
        {"sfxx", meant("sfx")},
        // Nothing near: how a note is written.
        {"h.4", std::string(msg::kHintNoteForm)},
        {"xyzzy", std::string(msg::kHintNoteForm)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(note_hint(c.word), c.hint) << c.word;
    }
}

TEST(Hints, WordsInAnInstrumentDefinition) {
    const struct {
        std::string word;
        std::string hint;
    } cases[] = {
        {"volum", meant("volume")},
        {"wavefrom", meant("waveform")},
        {"notoeff", meant("noteoff")},
        {"tunnig", meant("tuning")},
        {"endlop", meant("endloop")},
        {"ed", meant("end")},
        {"r5", meant("r 5")},
        {"v15", meant("v 15")},
        {"frequency12.5", meant("frequency 12.5")},
        // An alias of one or two letters is offered only for a word of up to three.
        {"w\x01\xff", meant("w")},
        {"freq", ""},
        {"qqqq", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(command_hint(c.word, instrument_commands), c.hint) << c.word;
    }
}

TEST(Hints, NamesOfInstrumentsAndLabels) {
    const struct {
        std::string word;
        std::vector<std::string> names;
        std::string hint;
    } cases[] = {
        {"laed", {"lead", "bass"}, meant("lead")},
        {"hok", {"hook", "book"}, meant("hook")},  // equally near: the first
        {"bsas", {"lead", "bass"}, meant("bass")},
        {"drmus", {"drums", "drum"}, meant("drums")},
        {"x", {"y"}, ""},  // no shorter than the change it needs
        {"melody", {"harmony"}, ""},
    };
    for (const auto& c : cases) {
        NearestName nearest(c.word);
        for (const std::string& name : c.names) {
            nearest.consider(name);
        }
        EXPECT_EQ(nearest.hint(), c.hint) << c.word;
    }
}

}  // namespace
