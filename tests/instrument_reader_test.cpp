// The instrument reader: definitions, braces, comments and every message it prints.
#include <gtest/gtest.h>

#include "instruments/instruments.h"
#include "tests/support.h"

namespace {

// Each row must compile without printing anything, and the count shows how many definitions the
// reader stored. A source with only blanks and comments is valid and yields an empty table.
TEST(InstrumentReader, AcceptedSources) {
    const struct {
        std::string source;
        // The mode decides the header's shape: with true a priority number follows the name, with
        // false the name stands alone.
        bool sfx_mode;
        std::size_t count;
    } cases[] = {
        {"", true, 0},
        {"; only\n\n  , \t\n;comments\n", true, 0},
        {"laser 5\n}\n", true, 1},                 // "}" right after the header line
        {"laser 5;x\n{ ; open\n{\n}\n", true, 1},  // a second "{" changes nothing
        {"laser\n{\n}\n", false, 1},
        {"Laser 1\n{\n}\nlaser 2\n{\n}\n", true, 2},  // names are case-sensitive
        {"end 1\n{\n}\n", true, 1},                   // any first token outside is a name
        {"a 1\r\n{\r\nend ; done\r\n}\r\n", true, 1},
    };
    for (const auto& c : cases) {
        const CompiledInstruments compiled = compile_instruments(c.source, c.sfx_mode);
        EXPECT_TRUE(compiled.compiled) << c.source << compiled.err;
        // Checked apart from the flag, so a source that compiles but still prints a message fails
        // too.
        EXPECT_EQ(compiled.err, "") << c.source;
        EXPECT_EQ(compiled.table.instrument_count(), c.count) << c.source;
    }
}

// No mode is passed, so this also relies on the default being the one that takes a priority. Each
// definition goes straight from its header line to the closing brace, leaving the body empty.
TEST(InstrumentReader, HeaderLineFields) {
    const CompiledInstruments compiled =
        compile_instruments("a 300\n}\nb -1\n}\nc 7x\n}\nd 99999999999\n}\n");
    // Stops the test here on a short table, because the checks below index up to all[3].
    ASSERT_EQ(compiled.table.instrument_count(), 4U) << compiled.err;
    const std::vector<Instrument>& all = compiled.table.instruments();
    // The priority is kept as one byte: 300 - 256 = 44, and -1 wraps to 255.
    EXPECT_EQ(all[0].priority, 44);
    EXPECT_EQ(all[1].priority, 255);
    // Digits are read up to the first other character, so 7x counts as 7.
    EXPECT_EQ(all[2].priority, 7);
    // Both cutting 99999999999 to its low byte and first clamping it to the largest int give 255.
    EXPECT_EQ(all[3].priority, 255);
    // With no commands the script is just its 14 zeroed header bytes, and note_off is 14, the
    // offset right after them.
    EXPECT_EQ(all[0].script, std::vector<uint8_t>(14, 0));
    EXPECT_EQ(all[0].note_off, 14);
    EXPECT_EQ(all[0].tuning, 2.0);
}

TEST(InstrumentReader, Messages) {
    // 6 + 294 = 300 characters before the newline; the padding is blank, so the command itself
    // stays valid.
    const std::string long_rest = "rest 1" + std::string(294, ' ') + "\n";
    const struct {
        std::string source;
        bool sfx_mode;
        // The whole text is compared, so the order of messages matters: a bad line inside a
        // definition is reported first, then the unexpected end with the same line number. When
        // the source simply runs out, the number is one past its last line.
        std::string err;
    } cases[] = {
        {"laser\n", true, "Error- Unable to parse instrument/sfx header in :  fx.txt,1\n"},
        {"laser x\n", true, "Error- Unable to parse instrument/sfx header in :  fx.txt,1\n"},
        {"laser 5\n", false, "Error- Garbage on line in : fx.txt,1\n"},
        {"laser 5 6\n", true, "Error- Garbage on line in : fx.txt,1\n"},
        {"a 1\n{\n}\n\na 2\n", true, "Error- Instrument 'a' already exists : fx.txt,5\n"},
        {"a 1\n{\nbogus 1\n", true,
         "Error- Invalid command 'bogus' in : fx.txt,3\n"
         "Error- Unexpected end of instrument in : fx.txt,3\n"},
        {"a 1\n{\nend;x\n}\n", true,
         "Error- Invalid command 'end;x' in : fx.txt,3\n"
         "Error- Unexpected end of instrument in : fx.txt,3\n"},
        {"a 1\n{ volume 5\n", true,
         "Error- Garbage on line in : fx.txt,2\n"
         "Error- Unexpected end of instrument in : fx.txt,2\n"},
        {"a 1\n{\n} x\n", true, "Error- Garbage on line in : fx.txt,3\n"},
        {"a 1\n{\nend\n", true, "Error- Unexpected end of instrument in : fx.txt,4\n"},
        {"a 1\n", true, "Error- Unexpected end of instrument in : fx.txt,2\n"},
        {"a 1\n{\nrest 256\n", true,
         "Error- Operand out of range.\n"
         "Error- Invalid command syntax in : fx.txt,3\n"
         "Error- Unexpected end of instrument in : fx.txt,3\n"},
        // The 300-character line counts as two, so the file's fourth line is line 5.
        {"a 1\n{\n" + long_rest + "zap\n", true,
         "Error- Invalid command 'zap' in : fx.txt,5\n"
         "Error- Unexpected end of instrument in : fx.txt,5\n"},
    };
    for (const auto& c : cases) {
        const CompiledInstruments compiled = compile_instruments(c.source, c.sfx_mode);
        EXPECT_FALSE(compiled.compiled) << c.source;
        EXPECT_EQ(compiled.err, c.err) << c.source;
    }
}

// Definition a is closed before zap fails inside b, so a stays in the table while the unfinished b
// can't be found. A filled table is therefore no sign of success; the compiled flag is.
TEST(InstrumentReader, CommittedRecordsSurviveALaterFailure) {
    const CompiledInstruments compiled = compile_instruments("a 1\n{\n}\nb 2\n{\nzap\n");
    EXPECT_FALSE(compiled.compiled);
    ASSERT_EQ(compiled.table.instrument_count(), 1U);
    EXPECT_EQ(compiled.table.instruments()[0].name, "a");
    EXPECT_EQ(compiled.table.find_instrument("b"), std::nullopt);
}

TEST(InstrumentReader, ManyDefinitionsKeepTheirNumbers) {
    std::string source;
    // Name, priority and position all share the number i, so a record that is moved or mixed up
    // shows as a mismatch.
    for (int i = 0; i < 70; ++i) {
        source += "fx" + std::to_string(i) + " " + std::to_string(i) + "\n{\n}\n";
    }
    const CompiledInstruments compiled = compile_instruments(source);
    ASSERT_EQ(compiled.table.instrument_count(), 70U) << compiled.err;
    EXPECT_EQ(compiled.table.find_instrument("fx39"), 39U);
    EXPECT_EQ(compiled.table.instruments()[39].priority, 39);
    EXPECT_EQ(compiled.table.find_instrument_record("fx69")->name, "fx69");
    // Differs from the existing fx1 only in case, so lookup must be case-sensitive as well.
    EXPECT_EQ(compiled.table.find_instrument("FX1"), std::nullopt);
}

}  // namespace
