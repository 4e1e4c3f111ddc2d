// Listings and symbols of the shipped examples: the listing holds every byte of the
// output at its address and every source line in order, and a real assembler takes
// the symbols with the values the output holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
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

// Compiles an example with a listing and symbols in a fresh directory; `options` come
// before the listing's and the symbols'.
void build(const Example& example, const fs::path& dir,
           const std::vector<std::string>& options = {}) {
    for (const std::string& source : example.sources) {
        if (fs::exists(dir / source)) {
            continue;
        }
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
    std::vector<std::string> args = options;
    args.insert(args.end(), {"--listing", "out.lst", "--symbols", "out.sym"});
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

// Whether every one of `programs` (separated by spaces) is installed.
bool installed(const std::string& programs) {
    return std::system(("command -v " + programs + " >/dev/null").c_str()) == 0;
}

bool dasm_installed() {
    return installed("dasm");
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

// The names -Wsymbol-name passes are the names dasm reads, and those it reports dasm
// can't use: an effect of each name, its equates file and its symbols in both assembler
// forms included by a program that refers to the effect's number and address.
TEST(Symbols, TheNamesTheWarningPassesAreTheNamesDasmReads) {
    if (!dasm_installed()) {
        GTEST_SKIP() << "dasm is not installed (.ci/run installs it)";
    }
    const struct {
        std::string name;
        bool readable;
    } cases[] = {
        {"laser", true}, {"Laser_2", true}, {"_x", true},     {"a.b", true},  {"a@b", true},
        {"a.", true},    {"9lives", true},  {"my-fx", false}, {"a$b", false}, {"a:b", false},
        {"a+b", false},  {"a~b", false},    {"a'b", false},   {"a#b", false}, {"a(b", false},
        {"a/b", false},  {"a=b", false},    {"a\"b", false},  {"a!b", false}, {"a\xc3\xa9", false},
    };
    for (const auto& c : cases) {
        for (const std::string form : {"equ", "assign"}) {
            ScratchDir dir;
            write_file(dir.path() / "fx.txt", c.name + " 1\n{\n}\n");
            const RunResult run =
                run_bvxc_binary(dir.path(), {"-Wsymbol-name", "--symbols", "fx.sym",
                                             "--symbols-format", form, "$C000", "fx.txt"});
            ASSERT_EQ(run.exit_status, 0) << c.name;
            EXPECT_EQ(run.err.empty(), c.readable) << c.name << ": " << run.err;
            for (const std::string included : {"fx.equ", "fx.sym"}) {
                std::ostringstream program;
                program << "\tprocessor 6502\n\tinclude \"" << included << "\"\n\torg $C000\n";
                // The number, and the script's address after the three tables.
                const std::string symbol = (included == "fx.equ" ? "SFX_" : "SFXADDR_") + c.name;
                add_check(program, symbol + (included == "fx.equ" ? " == 0" : " == $C003"));
                program << "\tdc.w " << symbol << "\n";
                write_file(dir.path() / "check.asm", program.str());
                EXPECT_EQ(assemble(dir.path(), "check") == 0, c.readable)
                    << c.name << " in " << included << " (" << form << "):\n"
                    << read_file(dir.path() / "check.log");
            }
        }
    }
}

// Every "NAME<TAB>EQU value" line of an equates or symbols file, in order.
std::vector<std::pair<std::string, std::string>> equates_of(const std::string& text) {
    std::vector<std::pair<std::string, std::string>> equates;
    for (const std::string& line : lines_of(text)) {
        const std::size_t tab = line.find("\tEQU ");
        if (!line.empty() && line[0] != ';' && tab != std::string::npos) {
            equates.emplace_back(line.substr(0, tab), line.substr(tab + 5));
        }
    }
    return equates;
}

// Two banks of effects, each with its prefix, and a song's symbols as equates and as
// assignments, each with its own prefix: one program includes them all, and every value
// is checked at assembly time against the equates, with no unprefixed name defined.
TEST(Symbols, PrefixedBanksAndBothAssemblerFormsAssembleWithDasm) {
    if (!dasm_installed()) {
        GTEST_SKIP() << "dasm is not installed (.ci/run installs it)";
    }
    ScratchDir dir;
    for (const std::string bank : {"bank1", "bank2"}) {
        fs::create_directory(dir.path() / bank);
        const Example at{
            bank, kEffects.sources, {bank == "bank1" ? "$C000" : "$D000", "effects.txt"}, ""};
        build(at, dir.path() / bank, {"--prefix", bank + "_"});
    }
    build(kTune, dir.path(), {"--prefix", "song_"});
    fs::create_directory(dir.path() / "assign");
    build(kTune, dir.path() / "assign", {"--prefix", "tune_", "--symbols-format", "assign"});
    std::ostringstream program;
    program << "\tprocessor 6502\n\tinclude \"bank1/effects.equ\"\n"
            << "\tinclude \"bank2/effects.equ\"\n\tinclude \"out.sym\"\n"
            << "\tinclude \"assign/out.sym\"\n\torg $4000\n\tincbin \"tune.mus\"\n";
    const auto check = [&](const std::string& condition) { add_check(program, condition); };
    check("bank1_Brevoxa_SFX_ATableLo == $C000 && bank2_Brevoxa_SFX_ATableLo == $D000");
    for (const std::string bank : {"bank1", "bank2"}) {
        for (const auto& [name, value] : equates_of(read_file(dir.path() / bank / "effects.equ"))) {
            EXPECT_EQ(name.rfind(bank + "_", 0), 0U) << name;
            check(name + " == " + value);
        }
    }
    const std::vector<std::pair<std::string, std::string>> song =
        equates_of(read_file(dir.path() / "out.sym"));
    ASSERT_FALSE(song.empty());
    for (const auto& [name, value] : song) {
        ASSERT_EQ(name.rfind("song_", 0), 0U) << name;
        check(name + " == " + value + " && tune_" + name.substr(5) + " == " + value);
    }
    for (const std::string name : {"Brevoxa_NumSFX", "SFX_laser", "MUS_Base", "BLK_riff"}) {
        program << "\tifconst " << name << "\n\techo \"defined: " << name << "\"\n\terr\n\tendif\n";
    }
    write_file(dir.path() / "check.asm", program.str());
    EXPECT_EQ(assemble(dir.path(), "check"), 0)
        << read_file(dir.path() / "check.log") << program.str();
}

// Runs `command` in `dir`, what it writes unless redirected going to build.log there.
bool command_runs(const std::string& command, const fs::path& dir) {
    return std::system(
               ("cd '" + dir.string() + "' && (" + command + ") >build.log 2>&1").c_str()) == 0;
}

// The C headers of an sfx bank and a song (whose label riff-2 is no C name) compile as
// C99 and C++ with pedantic errors; a C11 file includes each twice and checks every
// value of the equates form with static assertions.
TEST(Symbols, CHeadersCompileAsCAndCxxWithTheValuesOfTheEquates) {
    if (!installed("gcc g++")) {
        GTEST_SKIP() << "gcc or g++ is not installed";
    }
    ScratchDir dir;
    const fs::path song_case = fs::path(BVXC_CASES_DIR) / "bvxc" / "music-listing-and-symbols";
    const Example song{"song",
                       {"inst.txt", "t1.txt", "t2.txt"},
                       {"$2000", "song.mus", "inst.txt", "t1.txt", "t2.txt"},
                       "song.mus"};
    std::ostringstream checks;
    std::string includes;
    for (const auto& [example, prefix] : {std::pair{kEffects, "fx_"}, std::pair{song, "song_"}}) {
        const fs::path equ = dir.path() / (example.what + "-equ");
        const fs::path c = dir.path() / (example.what + "-c");
        for (const fs::path& at : {equ, c}) {
            fs::create_directory(at);
            for (const std::string& source :
                 example.what == "song" ? example.sources : std::vector<std::string>{}) {
                fs::copy(song_case / source, at / source);
            }
        }
        build(example, equ, {"--prefix", prefix});
        build(example, c, {"--prefix", prefix, "--symbols-format", "c"});
        const std::string header = (c / "out.sym").string();
        includes += "#include \"" + header + "\"\n#include \"" + header + "\"\n";
        for (const auto& [name, value] : equates_of(read_file(equ / "out.sym"))) {
            checks << "_Static_assert(" << name << " == " << value << ", \"" << name << "\");\n";
        }
        if (example.what == "song") {
            EXPECT_NE(
                read_file(c / "out.sym").find("/* not a C name, left out: song_BLK_riff-2 */"),
                std::string::npos);
        }
    }
    write_file(dir.path() / "check.c", includes + checks.str() + "int main(void) { return 0; }\n");
    write_file(dir.path() / "check.cpp", includes + "int main() { return 0; }\n");
    for (const std::string command :
         {"gcc -std=c99 -pedantic-errors -Wall -Werror -x c -fsyntax-only check.cpp",
          "gcc -std=c11 -pedantic-errors -Wall -Werror -fsyntax-only check.c",
          "g++ -std=c++11 -pedantic-errors -Wall -Werror -fsyntax-only check.cpp"}) {
        EXPECT_TRUE(command_runs(command, dir.path())) << command << ":\n"
                                                       << read_file(dir.path() / "build.log");
    }
}

// The JSON map of each example, read by python's strict reader (no duplicate keys, no
// NaN): every block, instrument and sound effect at the address and with the size the
// listing's tables give, and its symbols those of the equates form.
TEST(Symbols, JsonMapAgreesWithTheListing) {
    if (!installed("python3")) {
        GTEST_SKIP() << "python3 is not installed (.ci/run installs it)";
    }
    const std::string reader =
        "import json, sys\n"
        "def pairs(p):\n"
        "    keys = [k for k, _ in p]\n"
        "    assert len(keys) == len(set(keys)), keys\n"
        "    return dict(p)\n"
        "def constant(c):\n"
        "    raise ValueError(c)\n"
        "m = json.load(open(sys.argv[1], encoding='utf-8', errors='strict'),\n"
        "              object_pairs_hook=pairs, parse_constant=constant)\n"
        "assert sorted(m) == ['base', 'kind', 'objects', 'size', 'symbols'], sorted(m)\n"
        "print(m['kind'], m['base'], m['size'])\n"
        "for o in m['objects']:\n"
        "    assert sorted(o) == ['address', 'file', 'kind', 'line', 'name', 'size'], o\n"
        "    if o['kind'] in ('block', 'instrument', 'sfx'):\n"
        "        print(o['kind'], o['name'], '$%04X' % o['address'], o['size'])\n"
        "for s in m['symbols']:\n"
        "    print('symbol', s['name'], s['value'])\n";
    for (const Example& example : {kEffects, kTune}) {
        ScratchDir dir;
        build(example, dir.path());
        const std::vector<std::pair<std::string, std::string>> equates =
            equates_of(read_file(dir.path() / "out.sym"));
        build(example, dir.path(), {"--symbols-format", "json"});
        write_file(dir.path() / "read.py", reader);
        ASSERT_TRUE(command_runs("python3 read.py out.sym >map.txt", dir.path()))
            << read_file(dir.path() / "build.log");
        const std::vector<std::string> map = lines_of(read_file(dir.path() / "map.txt"));
        ASSERT_FALSE(map.empty());
        const bool sfx = example.output.ends_with(".sfx");
        const std::string base = std::to_string(std::stoul(example.args[0].substr(1), nullptr, 16));
        EXPECT_EQ(map[0], std::string(sfx ? "sfx " : "music ") + base + " " +
                              std::to_string(read_bytes(dir.path() / example.output).size()));
        // The listing's table lines: "  N  name  $XXXX  S bytes" for instruments and
        // "  label  track N  $XXXX  S bytes  use" for blocks.
        std::vector<std::string> listed;
        std::vector<std::string> mapped;
        std::vector<std::string> symbols;
        for (const std::string& line : lines_of(read_file(dir.path() / "out.lst"))) {
            std::istringstream words(line);
            std::string semicolon, first, second, third, fourth, fifth;
            words >> semicolon >> first >> second >> third >> fourth;
            if (semicolon == ";" && second == "track" && words >> fifth) {
                listed.push_back("block " + first + " " + fourth + " " + fifth);
            } else if (semicolon == ";" && !first.empty() && std::isdigit(first[0]) != 0 &&
                       third.starts_with("$")) {
                listed.push_back(std::string(sfx ? "sfx " : "instrument ") + second + " " + third +
                                 " " + fourth);
            }
        }
        for (std::size_t i = 1; i < map.size(); ++i) {
            (map[i].starts_with("symbol ") ? symbols : mapped).push_back(map[i]);
        }
        EXPECT_FALSE(listed.empty()) << example.what;
        EXPECT_EQ(mapped, listed) << example.what;
        std::vector<std::string> expected;
        for (const auto& [name, value] : equates) {
            expected.push_back("symbol " + name + " " + value);
        }
        EXPECT_EQ(symbols, expected) << example.what;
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
