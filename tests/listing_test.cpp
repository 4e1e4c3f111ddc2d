// Listings and symbols of the shipped examples: the listing holds every byte of the
// output at its address and every source line in order, and a real assembler takes
// the symbols with the values the output holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <sstream>

#include "tests/support.h"

namespace fs = std::filesystem;

namespace {

struct Example {
    std::string what;
    std::vector<std::string> sources;  // in command-line order
    std::vector<std::string> args;     // after the options
    std::string output;
};

const Example kEffects{"effects", {"effects.txt"}, {"$C000", "effects.txt"}, "effects.sfx"};
// Twenty effects: their address tables run over several listing lines.
const Example kManyEffects{"many effects", {"many.txt"}, {"$FFF0", "many.txt"}, "many.sfx"};
const Example kTune{
    "tune",
    {"instruments.txt", "melody.txt", "bass.txt", "harmony.txt", "drums.txt"},
    {"$4000", "tune.mus", "instruments.txt", "melody.txt", "bass.txt", "harmony.txt", "drums.txt"},
    "tune.mus"};

// Compiles an example with a listing and symbols in a fresh directory.
void build(const Example& example, const fs::path& dir) {
    for (const std::string& source : example.sources) {
        if (source == "many.txt") {
            std::string text;
            for (int i = 0; i < 20; ++i) {
                text += "e" + std::to_string(i) + " " + std::to_string(i) + "\n{\nrest 1\nend\n}\n";
            }
            write_file(dir / source, text);
            continue;
        }
        fs::copy(fs::path(BVXC_EXAMPLES_DIR) / source, dir / source);
    }
    std::vector<std::string> args = {"--listing", "out.lst", "--symbols", "out.sym"};
    args.insert(args.end(), example.args.begin(), example.args.end());
    const RunResult run = run_bvxc_binary(dir, args);
    ASSERT_EQ(run.exit_status, 0) << run.err;
    ASSERT_EQ(run.err, "");
}

// An assembly-time check: the assembly fails, saying which, when `condition` is false.
void add_check(std::ostringstream& program, const std::string& condition) {
    program << "\tif !(" << condition << ")\n\techo \"failed: " << condition
            << "\"\n\terr\n\tendif\n";
}

bool dasm_installed() {
    return std::system("command -v dasm >/dev/null") == 0;
}

// Assembles NAME.asm in `dir` into NAME.bin: dasm's exit status, its log beside.
int assemble(const fs::path& dir, const std::string& name) {
    const std::string command = "cd '" + dir.string() + "' && dasm " + name + ".asm -f3 -o" + name +
                                ".bin >" + name + ".log 2>&1";
    return std::system(command.c_str());
}

TEST(Listing, HoldsEveryByteAtItsAddressAndEverySourceLineInOrder) {
    for (const Example& example : {kEffects, kTune, kManyEffects}) {
        ScratchDir dir;
        build(example, dir.path());
        const std::vector<uint8_t> output = read_bytes(dir.path() / example.output);
        const unsigned base =
            static_cast<unsigned>(std::stoul(example.args[0].substr(1), nullptr, 16));
        std::map<unsigned, uint8_t> placed;
        std::vector<std::pair<std::string, int>> places;
        for (const std::string& line : lines_of(read_file(dir.path() / "out.lst"))) {
            if (line.empty() || line[0] != '$') {
                continue;
            }
            const unsigned address =
                static_cast<unsigned>(std::stoul(line.substr(1, 4), nullptr, 16));
            std::istringstream words(line.substr(7, 47));
            unsigned at = address;
            uint8_t byte = 0;
            for (std::string word; words >> word && hex_byte(word, byte); ++at) {
                EXPECT_EQ(placed.count(at & 0xFFFF), 0U)
                    << example.what << ": $" << std::hex << at << " listed twice";
                placed[at & 0xFFFF] = byte;
            }
            const std::size_t colon = line.find(':', 56);
            if (line.size() > 56 && line[56] != ';' && colon != std::string::npos) {
                places.emplace_back(line.substr(56, colon - 56), std::stoi(line.substr(colon + 1)));
            }
        }
        ASSERT_EQ(placed.size(), output.size()) << example.what;
        for (std::size_t i = 0; i < output.size(); ++i) {
            const unsigned address = (base + static_cast<unsigned>(i)) & 0xFFFF;
            ASSERT_EQ(placed.count(address), 1U)
                << example.what << ": offset " << i << " not listed";
            EXPECT_EQ(placed[address], output[i]) << example.what << ": offset " << i;
        }
        std::vector<std::pair<std::string, int>> expected;
        for (const std::string& source : example.sources) {
            const std::size_t count = lines_of(read_file(dir.path() / source)).size();
            for (std::size_t n = 1; n <= count; ++n) {
                expected.emplace_back(source, static_cast<int>(n));
            }
        }
        EXPECT_EQ(places, expected) << example.what;
    }
}

// dasm assembles a program that includes the symbols and the image, and checks at
// assembly time that each equate is what the image holds.
// Line texts are kept in chunks of 64 KiB: blank lines after a chunk filled to its last
// byte, at the very end of the sources, are listed as the blank lines they are.
TEST(Listing, BlankLinesAfterAFullTextChunk) {
    // "beep 1", "{" and "}", then comments: 65536 characters of line text in all.
    std::string text = "beep 1\n{\n}\n";
    for (int i = 0; i < 257; ++i) {
        text += "; " + std::string(252, 'x') + "\n";
    }
    text += "; " + std::string(248, 'y') + "\n\n\n";
    ScratchDir dir;
    write_file(dir.path() / "fx.txt", text);
    const RunResult run = run_bvxc_binary(dir.path(), {"--listing", "out.lst", "0", "fx.txt"});
    ASSERT_EQ(run.exit_status, 0) << run.err;
    const std::vector<std::string> lines = lines_of(read_file(dir.path() / "out.lst"));
    const auto listed = [&](const std::string& tail) {
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.size() > 56 && line.substr(56) == tail;
        });
    };
    EXPECT_TRUE(listed("fx.txt:261  ; " + std::string(248, 'y')));
    EXPECT_TRUE(listed("fx.txt:262"));
    EXPECT_TRUE(listed("fx.txt:263"));
}

TEST(Symbols, AssembleWithDasm) {
    if (!dasm_installed()) {
        GTEST_SKIP() << "dasm is not installed (.ci/run installs it)";
    }
    ScratchDir dir;
    build(kTune, dir.path());
    const std::vector<uint8_t> image = read_bytes(dir.path() / "tune.mus");
    ASSERT_GE(image.size(), 16U);
    std::ostringstream program;
    program << "\tprocessor 6502\n\tinclude \"out.sym\"\n\torg $4000\nstart\n"
            << "\tincbin \"tune.mus\"\nfinish\n";
    const auto check = [&](const std::string& condition) { add_check(program, condition); };
    for (int t = 0; t < 4; ++t) {
        const unsigned pointer = image[4 + t] | (image[8 + t] << 8);
        check("MUS_Track" + std::to_string(t) + " == " + std::to_string(pointer));
        check("MUS_Track" + std::to_string(t) + "Priority == " + std::to_string(image[t]));
    }
    check("MUS_InstrumentTableLo == " + std::to_string(image[12] | (image[13] << 8)));
    check("MUS_InstrumentTableHi == " + std::to_string(image[14] | (image[15] << 8)));
    check("MUS_Size == finish - start");
    check("MUS_Base == start");
    // Each block's address: the main blocks are what the header points to; riff is the
    // target of the calls, whose address follows opcode 9 in melody.
    check("BLK_melody == MUS_Track0 && BLK_bass_line == MUS_Track1");
    check("BLK_pads == MUS_Track2 && BLK_drums == MUS_Track3");
    const std::string listing = read_file(dir.path() / "out.lst");
    const std::size_t call = listing.find("; call address: riff");
    ASSERT_NE(call, std::string::npos);
    const std::size_t line = listing.rfind('\n', call) + 1;
    const unsigned riff =
        std::stoul(listing.substr(line + 10, 2) + listing.substr(line + 7, 2), nullptr, 16);
    check("BLK_riff == " + std::to_string(riff));
    check("BLKSIZE_riff == BLK_pads - BLK_riff");
    check("INS_snare == 4");
    write_file(dir.path() / "check.asm", program.str());
    EXPECT_EQ(assemble(dir.path(), "check"), 0)
        << read_file(dir.path() / "check.log") << program.str();
    // The assembled bytes are the image itself.
    EXPECT_EQ(read_bytes(dir.path() / "check.bin"), image);
}

// The equates file and the sfx symbols, each included as they are.
TEST(Symbols, EquatesAndSfxSymbolsAssembleWithDasm) {
    if (!dasm_installed()) {
        GTEST_SKIP() << "dasm is not installed (.ci/run installs it)";
    }
    ScratchDir dir;
    build(kEffects, dir.path());
    const std::vector<uint8_t> block = read_bytes(dir.path() / "effects.sfx");
    const std::string equates = read_file(dir.path() / "effects.equ");
    const std::size_t count = static_cast<std::size_t>(
        std::stoul(equates.substr(equates.find("Brevoxa_NumSFX\tEQU ") + 19)));
    ASSERT_GE(block.size(), 3 * count);
    std::ostringstream program;
    program << "\tprocessor 6502\n\tinclude \"effects.equ\"\n\torg $C000\nstart\n"
            << "\tincbin \"effects.sfx\"\n";
    const auto check = [&](const std::string& condition) { add_check(program, condition); };
    check("Brevoxa_SFX_ATableLo == start && Brevoxa_NumSFX == " + std::to_string(count));
    check("Brevoxa_SFX_PTable == start + 2 * Brevoxa_NumSFX");
    check("SFX_laser == 0");
    write_file(dir.path() / "equates.asm", program.str());
    // The symbols repeat the equates: a second program includes them alone.
    std::string text = program.str();
    text.replace(text.find("effects.equ"), 11, "out.sym");
    std::ostringstream with_symbols(text, std::ios::ate);
    // Each effect's script address is what the address tables hold for its number.
    std::size_t number = 0;
    for (const std::string& line : lines_of(equates)) {
        if (line.rfind("SFX_", 0) == 0) {
            const std::string name = line.substr(4, line.find('\t') - 4);
            const unsigned address = block[number] | (block[count + number] << 8);
            add_check(with_symbols, "SFXADDR_" + name + " == " + std::to_string(address) +
                                        " && SFX_" + name + " == " + std::to_string(number));
            ++number;
        }
    }
    EXPECT_EQ(number, count);
    write_file(dir.path() / "symbols.asm", with_symbols.str());
    for (const std::string name : {"equates", "symbols"}) {
        EXPECT_EQ(assemble(dir.path(), name), 0) << name << ":\n"
                                                 << read_file(dir.path() / (name + ".log"));
        EXPECT_EQ(read_bytes(dir.path() / (name + ".bin")), block) << name;
    }
}

}  // namespace

// The listing's last line counts the room from the base address to $FFFF, and says
// when the output runs past it.
TEST(Listing, LastLineCountsTheRoomToFFFF) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"$C000", "; total 18 bytes; 16366 bytes left to $FFFF"},
        {"0", "; total 18 bytes; 65518 bytes left to $FFFF"},
        {"$FFED", "; total 18 bytes; 1 byte left to $FFFF"},
        {"$FFEE", "; total 18 bytes; 0 bytes left to $FFFF"},
        {"$FFEF", "; total 18 bytes; runs 1 byte past $FFFF and wraps to $0000"},
        {"$FFFF", "; total 18 bytes; runs 17 bytes past $FFFF and wraps to $0000"},
    };
    for (const auto& [base, last] : cases) {
        ScratchDir dir;
        write_file(dir.path() / "fx.txt", "beep 1\n{\nend\n}\n");
        const RunResult run = run_bvxc_binary(dir.path(), {"--listing", "out.lst", base, "fx.txt"});
        ASSERT_EQ(run.exit_status, 0) << base << ": " << run.err;
        const std::vector<std::string> lines = lines_of(read_file(dir.path() / "out.lst"));
        ASSERT_FALSE(lines.empty()) << base;
        EXPECT_EQ(lines.back(), last) << base;
    }
}
