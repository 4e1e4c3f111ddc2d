// The instrument commands: their bytes in the body and the header, and their failures.
#include "instruments/instrument_commands.h"

#include <gtest/gtest.h>

#include "instruments/instruments.h"
#include "tests/support.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The body bytes after the 14-byte header of a definition holding `body`.
Bytes body_of(const std::string& body) {
    // The body starts on its own line after "{" and ends before "}", so a row can hold several
    // commands joined by newlines.
    const CompiledInstruments compiled = compile_instruments("x 1\n{\n" + body + "\n}\n");
    EXPECT_EQ(compiled.err, "") << body;
    // The check above records a failure without stopping, so a source that did not yield exactly
    // one instrument must leave here, before element 0 is read.
    if (compiled.table.instrument_count() != 1U) {
        return {};
    }
    // The reference points into `compiled`, which lives until the return; the bytes after the
    // header are copied out. The script must hold at least 14 bytes for the start iterator to be
    // valid.
    const Bytes& script = compiled.table.instruments()[0].script;
    return Bytes(script.begin() + 14, script.end());
}

// The 14 header bytes after `header` lines between the header line and "{".
Bytes header_of(const std::string& header) {
    const CompiledInstruments compiled = compile_instruments("x 1\n" + header + "\n{\n}\n");
    EXPECT_EQ(compiled.err, "") << header;
    if (compiled.table.instrument_count() != 1U) {
        return {};
    }
    // The whole script is returned, so comparing it with 14 bytes also checks that an empty body
    // adds nothing.
    return compiled.table.instruments()[0].script;
}

// Each row is an opcode followed by its operand bytes. Waveform writes its second operand first,
// low byte first: "w $1ff, 3" gives 02, then 03 00, then FF 01. A volume's second operand is high
// byte first, with the sign over the whole value: -1.3 is -(256 + 3) = -259, or FE FD. Loop keeps
// just the low byte of its count, so 300 becomes 300 - 256 = 0x2C, whereas "rest 256" is an error
// in Failures.
TEST(InstrumentCommands, BodyBytes) {
    const struct {
        std::string line;
        Bytes bytes;
    } cases[] = {
        {"end", {0x00}},
        {"e", {0x00}},
        {"rest 255", {0x01, 0xFF}},
        {"r,3", {0x01, 0x03}},
        {"waveform 5", {0x02, 0x00, 0x00, 0x05, 0x00}},
        {"w $1ff, 3", {0x02, 0x03, 0x00, 0xFF, 0x01}},
        {"volume 10, -1", {0x03, 0x0A, 0xFF, 0x00}},
        {"v 10 -1.3", {0x03, 0x0A, 0xFE, 0xFD}},  // B.hi is neither tested nor emitted
        {"volume 5, 0 ; soft", {0x03, 0x05, 0x00, 0x00}},
        {"frequency $1234, 1.128", {0x04, 0x34, 0x12, 0x01, 0x00, 0x80}},
        {"f -1", {0x04, 0xFF, 0xFF, 0x00, 0x00, 0x00}},
        {"loop 300", {0x05, 0x2C}},
        {"l -1", {0x05, 0xFF}},
        {"endloop", {0x06}},
        {"el", {0x06}},
        {"noteoff", {}},
        {"end\nend\nloop 2", {0x00, 0x00, 0x05, 0x02}},  // nothing checks how commands combine
    };
    for (const auto& c : cases) {
        EXPECT_EQ(body_of(c.line), c.bytes) << "line '" << c.line << "'";
    }
}

// The operand sizes that readers of scripts rely on are the bytes each command writes.
TEST(InstrumentCommands, OperandSizesMatchTheBytesWritten) {
    // The index doubles as the expected opcode, so the first kScriptOpcodes entries of
    // instrument_commands must stay in opcode order and each must write bytes.
    for (std::size_t opcode = 0; opcode < kScriptOpcodes; ++opcode) {
        const std::string name(instrument_commands[opcode].long_name);
        // One operand is enough, as an omitted second one still takes its bytes: "waveform 1"
        // writes the opcode and four more, so its table entry must be 4.
        const std::string line = name + (instrument_operand_bytes[opcode] > 0 ? " 1" : "");
        const Bytes bytes = body_of(line);
        // Stops the test on an empty body, because bytes[0] is read next.
        ASSERT_FALSE(bytes.empty()) << "command '" << line << "'";
        EXPECT_EQ(bytes[0], opcode) << "command '" << line << "'";
        EXPECT_EQ(bytes.size(), 1U + instrument_operand_bytes[opcode])
            << "command '" << line << "'";
    }
}

// Header commands write their operand bytes without an opcode at fixed offsets: waveform at 2 to
// 5, volume at 6 to 8, frequency at 9 to 13. A repeated command overwrites the earlier one, and
// tuning leaves all 14 bytes zero.
TEST(InstrumentCommands, HeaderBytes) {
    const struct {
        std::string lines;
        Bytes header;
    } cases[] = {
        {"waveform $1ff, 3", {0, 0, 0x03, 0x00, 0xFF, 0x01, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"volume 9, 2.7", {0, 0, 0, 0, 0, 0, 0x09, 0x02, 0x07, 0, 0, 0, 0, 0}},
        {"volume 1\nvolume 2, 3", {0, 0, 0, 0, 0, 0, 0x02, 0x03, 0x00, 0, 0, 0, 0, 0}},
        {"frequency $1234, 1.128", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0x34, 0x12, 0x01, 0x00, 0x80}},
        {"tuning 1.5\nt 0", Bytes(14, 0)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(header_of(c.lines), c.header) << "lines '" << c.lines << "'";
    }
}

TEST(InstrumentCommands, NoteOffAndTuning) {
    const CompiledInstruments compiled = compile_instruments(
        "a 1\n{\nnoteoff\n}\n"
        "b 1\n{\nrest 4\nvolume 9\nn\nend\n}\n"
        "c 1\ntuning 1e-1\n{\n}\n"
        "d 1\nt 0x1p3\n{\n}\n"
        "e 1\ntuning 3.5xyz\n{\n}\n");
    // Must stop on a wrong count, since the lines below index up to element 4.
    ASSERT_EQ(compiled.table.instrument_count(), 5U) << compiled.err;
    const std::vector<Instrument>& all = compiled.table.instruments();
    // The note-off position counts from the start of the script, header included, so one at the
    // top of the body is 14.
    EXPECT_EQ(all[0].note_off, 14);
    // 14 header bytes, 2 for rest and 4 for volume put the mark at 20; the mark adds no byte, and
    // "end" brings the length to 21.
    EXPECT_EQ(all[1].note_off, 20);
    EXPECT_EQ(all[1].length(), 21);
    EXPECT_DOUBLE_EQ(all[2].tuning, 0.1);
    // Tuning accepts hexadecimal floating point: 0x1p3 is 1 times 2 to the power 3.
    EXPECT_DOUBLE_EQ(all[3].tuning, 8.0);
    // Text after the number is ignored here.
    EXPECT_DOUBLE_EQ(all[4].tuning, 3.5);
}

TEST(InstrumentCommands, Failures) {
    const std::string range = "Error- Operand out of range.\n";
    const struct {
        std::string header;  // lines before "{"
        std::string body;    // lines after "{"
        // Empty when the command fails with no message of its own, leaving just the two general
        // lines.
        std::string message;
    } cases[] = {
        {"end", "", "Error- Can't END in instrument header.\n"},
        {"rest", "", "Error- Can't REST in instrument header.\n"},
        {"loop 2", "", "Error- Can't LOOP in instrument header.\n"},
        {"loop x", "", ""},  // the count is read before the state is tested
        {"loop 2.5", "", range},
        {"endloop", "", "Error- Can't LOOP in instrument header.\n"},
        {"noteoff", "", "Error- Can't set NOTE END in instrument header.\n"},
        {"tuning -0.5", "", range},
        {"tuning nan", "", range},
        {"tuning -nan", "", range},
        {"tuning inf", "", range},
        {"tuning -infinity", "", range},
        {"tuning 1e999", "", range},  // too large for a double: infinite
        {"tuning $2", "", ""},
        {"tuning", "", ""},
        {"", "tuning 2", "Error- Can only set TUNING in instrument header.\n"},
        {"", "rest 256", range},
        {"", "rest -1", range},
        {"", "rest 1.5", range},
        {"", "rest", ""},
        {"", "loop 2.5", range},
        {"", "waveform 1.5", range},
        {"", "waveform 1, 2.5", range},
        {"", "waveform", ""},
        {"", "volume 256", range},
        {"", "volume 5 ; soft", ""},  // the comment is taken as the second operand
        {"", "frequency 1.1", range},
        {"", "frequency 1, zz", ""},
    };
    for (const auto& c : cases) {
        const std::string source = "x 1\n" + c.header + "\n{\n" + c.body + "\n}\n";
        const int line = c.header.empty() ? 4 : 2;
        const std::string where = " fx.txt," + std::to_string(line) + "\n";
        const CompiledInstruments compiled = compile_instruments(source);
        EXPECT_FALSE(compiled.compiled) << source;
        // The specific message comes first, then two general ones that both cite the failing
        // command's line. The comparison is exact, so further errors after the first would fail
        // it.
        EXPECT_EQ(compiled.err, c.message + "Error- Invalid command syntax in :" + where +
                                    "Error- Unexpected end of instrument in :" + where)
            << source;
    }
}

}  // namespace
