// bvxdis: listings, sources that compile back byte for byte, and bad input.
#include "bvxdis/disassembler.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <map>
#include <sstream>

#include "files/output_name.h"
#include "music/track_commands.h"
#include "tests/support.h"

namespace fs = std::filesystem;

namespace {

struct SfxSource {
    std::string what;
    std::string base;
    std::string name;
    std::string text;
    bool meant_to_fail = false;  // a case that shows a failure leaves nothing to read back
};

// Every sfx source the project ships: the example, each sfx case (a warning's among
// them), and one with every command and every sign and fraction of operand, laid out
// across $FFFF.
std::vector<SfxSource> sfx_sources() {
    std::vector<SfxSource> sources;
    sources.push_back({"example", "$C000", "effects.txt",
                       read_file(fs::path(BVXC_EXAMPLES_DIR) / "effects.txt")});
    for (const fs::path& dir : {fs::path(BVXC_CASES_DIR) / "bvxc", fs::path(BVXC_WARNINGS_DIR)}) {
        for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
            if (!entry.is_directory()) {
                continue;
            }
            const std::vector<std::string> args = lines_of(read_file(entry.path() / "args"));
            if (args.size() == 2 && fs::is_regular_file(entry.path() / args[1])) {
                const fs::path exit = entry.path() / "exit";
                sources.push_back({entry.path().filename().string(), args[0], args[1],
                                   read_file(entry.path() / args[1]),
                                   fs::exists(exit) && read_file(exit) != "0\n"});
            }
        }
    }
    sources.push_back({"every operand", "65530", "all.txt",
                       "a 255\nw 65535, -1\nv 255, -0.64\nf -32768, -32768\n{\n"
                       "w 1, 2\nv 0, 127.255\nv 1, -128.1\nf 0, 32767.255\nf 1, -0.1\n"
                       "r 0\nl 255\nel\ne\nn\n}\n"
                       "b 0\n}\nc 1\n{\nn\nr 1\nn\n}\n"});
    return sources;
}

TEST(Disassembler, SourcesCompileBackToTheSameBytes) {
    for (const SfxSource& source : sfx_sources()) {
        ScratchDir first;
        write_file(first.path() / source.name, source.text);
        const RunResult compiled = run_bvxc_binary(first.path(), {source.base, source.name});
        if (source.meant_to_fail) {
            continue;
        }
        ASSERT_EQ(compiled.exit_status, 0) << source.what << ": " << compiled.err;
        const RunResult listing = run_binary(BVXDIS_BINARY, first.path(),
                                             {"--source", replace_extension(source.name, "sfx")});
        ASSERT_EQ(listing.exit_status, 0) << source.what << ": " << listing.err;

        ScratchDir second;
        write_file(second.path() / source.name, listing.out);
        const RunResult again = run_bvxc_binary(second.path(), {source.base, source.name});
        ASSERT_EQ(again.exit_status, 0) << source.what << ": " << again.err << listing.out;
        for (const std::string extension : {"sfx", "equ"}) {
            const std::string output = replace_extension(source.name, extension);
            EXPECT_EQ(read_file(second.path() / output), read_file(first.path() / output))
                << source.what << " " << extension << "\n"
                << listing.out;
        }
    }
}

// Equates and symbols files written with --prefix are read as those without: the same
// listings, and a source without the prefix in its names, which compiles back with it to
// the same files.
TEST(Disassembler, PrefixedFilesReadAsThoseWithout) {
    const std::vector<std::string> tracks = {"melody.txt", "bass.txt", "harmony.txt", "drums.txt"};
    std::map<std::string, std::string> outputs[2];
    for (const int prefixed : {0, 1}) {
        ScratchDir dir;
        for (const std::string& source : tracks) {
            fs::copy(fs::path(BVXC_EXAMPLES_DIR) / source, dir.path() / source);
        }
        for (const std::string source : {"effects.txt", "instruments.txt"}) {
            fs::copy(fs::path(BVXC_EXAMPLES_DIR) / source, dir.path() / source);
        }
        const std::vector<std::string> prefix = prefixed != 0
                                                    ? std::vector<std::string>{"--prefix", "bank2_"}
                                                    : std::vector<std::string>{};
        std::vector<std::string> sfx = prefix;
        sfx.insert(sfx.end(), {"$C000", "effects.txt"});
        std::vector<std::string> music = prefix;
        music.insert(music.end(), {"-s", "tune.sym", "$4000", "tune.mus", "instruments.txt"});
        music.insert(music.end(), tracks.begin(), tracks.end());
        for (const std::vector<std::string>& args : {sfx, music}) {
            const RunResult built = run_bvxc_binary(dir.path(), args);
            ASSERT_EQ(built.exit_status, 0) << built.err;
        }
        for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
                 {"effects.sfx"}, {"--source", "effects.sfx"}, {"-s", "tune.sym", "tune.mus"}}) {
            const RunResult run = run_binary(BVXDIS_BINARY, dir.path(), args);
            ASSERT_EQ(run.exit_status, 0) << run.err;
            outputs[prefixed][args.front()] = run.out;
        }
        // The rebuilt source, compiled with the prefix its comment names, gives the same
        // equates file and block.
        ScratchDir again;
        write_file(again.path() / "effects.txt", outputs[prefixed]["--source"]);
        const RunResult rebuilt = run_bvxc_binary(again.path(), sfx);
        ASSERT_EQ(rebuilt.exit_status, 0) << rebuilt.err;
        for (const std::string output : {"effects.equ", "effects.sfx"}) {
            EXPECT_EQ(read_file(again.path() / output), read_file(dir.path() / output)) << output;
        }
    }
    std::string& source = outputs[1]["--source"];
    const std::string named = " with --prefix bank2_";
    ASSERT_NE(source.find(named), std::string::npos) << source;
    source.erase(source.find(named), named.size());
    EXPECT_EQ(outputs[1], outputs[0]);
}

TEST(Disassembler, ListingOfAnSfxFile) {
    const std::vector<uint8_t> sfx = {
        0x06, 0x1A, 0x80, 0x80, 0x05, 0x03,                          // tables
        0x14, 0x80, 0x01, 0x00, 0x28, 0x00, 0, 0, 0, 0, 0, 0, 0, 0,  // laser's header
        0x03, 0x64, 0x00, 0x00, 0x01, 0x04,                          // volume 100, 0; rest 4
        0x29, 0x80, 0,    0,    0,    0,    0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x00,  // boom
    };
    Equates equates;
    equates.source_name = "fx.txt";
    equates.base_address = 0x8000;
    equates.names = {"laser", "boom"};
    EXPECT_EQ(*disassemble_sfx(sfx, equates, false),
              "; 2 sound effects for base address $8000, from fx.txt\n"
              "\n"
              "sfx 0: laser, priority 5, at $8006, 20 bytes\n"
              "  header:  waveform 40, 1  volume 0, 0  frequency 0, 0\n"
              "  $8014                     noteoff        ; note-off position\n"
              "  $8014  03 64 00 00        volume 100, 0\n"
              "  $8018  01 04              rest 4\n"
              "\n"
              "sfx 1: boom, priority 3, at $801A, 16 bytes\n"
              "  header:  waveform 0, 0  volume 0, 0  frequency 0, 0\n"
              "  $8028  00                 end\n"
              "  $8029                     noteoff        ; note-off position\n"
              "  $8029  00                 end\n");
}

// A symbols file bvxc writes for many blocks with long labels is megabytes long, and
// bvxdis names every block from it.
TEST(Disassembler, ReadsTheSymbolsOfManyBlocks) {
    const auto label = [](int i) { return "block_" + std::string(94, 'x') + std::to_string(i); };
    std::string track = "main 1\n{\n";
    std::string blocks;
    for (int i = 0; i < 9000; ++i) {
        track += "call " + label(i) + "\n";
        blocks += label(i) + "\n{\nreturn\n}\n";
    }
    ScratchDir dir;
    write_file(dir.path() / "inst.txt", "lead\n}\n");
    write_file(dir.path() / "trk.txt", track + "end\n}\n" + blocks);
    const RunResult built = run_bvxc_binary(
        dir.path(), {"--symbols", "out.sym", "0", "out.mus", "inst.txt", "trk.txt"});
    ASSERT_EQ(built.exit_status, 0) << built.err;
    EXPECT_GT(fs::file_size(dir.path() / "out.sym"), 2U * 1024 * 1024);
    const RunResult listed =
        run_binary(BVXDIS_BINARY, dir.path(), {"--symbols", "out.sym", "out.mus"});
    EXPECT_EQ(listed.err, "");
    EXPECT_EQ(listed.exit_status, 0);
    for (const int i : {0, 8999}) {
        EXPECT_NE(listed.out.find("; block " + label(i) + ", 1 bytes"), std::string::npos)
            << label(i);
    }
}

// A symbols file that never ends is refused past the bound, in the time ctest allows this
// test and, where the build can run under one, within an address space of 64 MiB.
TEST(EndlessInput, SymbolsStopAtTheBound) {
    ScratchDir dir;
    write_file(dir.path() / "x.mus",
               std::string("\0\0\0\0\x20\x20\x20\x20\0\0\0\0\x10\0\x11\0", 16) +
                   std::string("\x12\x00\x20\x00", 4) + std::string(12, '\0') +
                   std::string("\0\0", 2));
    const std::string limit = kSanitized ? "" : "ulimit -v 65536 && ";
    // Comment lines for ever, written into the FIFO until its reader is gone.
    const RunResult run =
        run_binary("/bin/sh", dir.path(),
                   {"-c",
                    limit + "mkfifo endless.sym && { yes '; " + std::string(96, 'c') +
                        "' > endless.sym & } && exec \"$0\" --symbols endless.sym x.mus",
                    BVXDIS_BINARY},
                   {.timeout_seconds = 45});
    EXPECT_EQ(run.err,
              "Error- endless.sym is larger than bvxdis reads of an equates or symbols file "
              "(268435456 bytes)\n");
    EXPECT_EQ(run.exit_status, 1);
    const int fifo = open((dir.path() / "endless.sym").c_str(), O_RDONLY | O_NONBLOCK);
    if (fifo >= 0) {
        close(fifo);
    }
}

class BadInput : public testing::Test {
  protected:
    // Runs bvxdis in process on files written to a scratch directory.
    RunResult disassemble(const std::vector<std::string>& args) {
        CapturedReporter captured;
        RunResult result;
        const fs::path previous = fs::current_path();
        fs::current_path(dir_.path());
        result.exit_status = run_bvxdis(args, captured.reporter());
        fs::current_path(previous);
        result.out = captured.out();
        result.err = captured.err();
        return result;
    }
    void write(const std::string& name, const std::string& bytes) {
        write_file(dir_.path() / name, bytes);
    }
    ScratchDir dir_;
};

const std::string kEquates =
    "; Autogenerated equates for fx.txt\nBrevoxa_NumSFX\tEQU 1\nBrevoxa_SFX_ATableLo\tEQU 0\n"
    "Brevoxa_SFX_ATableHi\tEQU 1\nBrevoxa_SFX_PTable\tEQU 2\n\nSFX_beep\tEQU 0\n";
// beep at base 0: address 3, priority 7, note-off 17, then `end`.
const std::string kSfx = std::string("\x03\x00\x07\x11\x00", 5) + std::string(12, '\0') + '\0';

TEST_F(BadInput, SfxFilesAndEquates) {
    std::string unknown = kSfx;
    unknown.back() = '\x09';
    std::string cut = kSfx;
    cut.back() = '\x01';  // rest without its count
    std::string moved = kSfx;
    moved[0] = '\x04';  // the script address no longer follows the tables
    std::string far_note_off = kSfx;
    far_note_off[3] = '\x40';
    const struct {
        std::string sfx;
        std::string equates;
        std::string err;
    } cases[] = {
        {kSfx, kEquates, ""},
        {kSfx.substr(0, 2), kEquates,
         "Error- file too short for the 1 sound effects of its equates at offset 2 in fx.sfx\n"},
        {kSfx.substr(0, 10), kEquates,
         "Error- instrument script shorter than its 14-byte header at offset 3 in fx.sfx\n"},
        {unknown, kEquates, "Error- unknown instrument opcode 9 at offset 17 in fx.sfx\n"},
        {cut, kEquates, "Error- command cut off by the end of its script at offset 17 in fx.sfx\n"},
        {moved, kEquates,
         "Error- address table entry 0 does not match the equates at offset 0 in fx.sfx\n"},
        {far_note_off, kEquates,
         "Error- note-off address not at a command of its script at offset 3 in fx.sfx\n"},
        {kSfx, "junk\n", "Error- not an equates file of bvxc (line 1) of fx.equ\n"},
        {kSfx, kEquates.substr(0, kEquates.size() - 9) + "SFX_beep\tEQU 1\n",
         "Error- expected SFX_ equate 0 on line 7 of fx.equ\n"},
        {kSfx, kEquates.substr(0, kEquates.size() - 9) + "SFX_be ep\tEQU 0\n",
         "Error- no source can define the name on line 7 of fx.equ\n"},
        {kSfx, kEquates + "SFX_more\tEQU 1\n",
         "Error- the count or base address does not match (line 2) of fx.equ\n"},
        // Comments and blank lines added by hand are passed over, and counted.
        {kSfx,
         "; Autogenerated equates for fx.txt\n; beeps\n  \nBrevoxa_NumSFX\tEQU 1 ; one\n"
         "Brevoxa_SFX_ATableLo\tEQU 0\nBrevoxa_SFX_ATableHi\tEQU 1\t;\n"
         "Brevoxa_SFX_PTable\tEQU 2\n\t; the effects\nSFX_beep\tEQU 0  \n\n",
         ""},
        {kSfx,
         "; Autogenerated equates for fx.txt\n;\n" + kEquates.substr(kEquates.find('\n') + 1) +
             "SFX_more\tEQU 1\n",
         "Error- the count or base address does not match (line 3) of fx.equ\n"},
        {kSfx, kEquates.substr(0, kEquates.find("\n\n")) + "\n; x\nSFX_beep\tEQU 0 x\n",
         "Error- bad value on line 7 of fx.equ\n"},
    };
    for (const auto& c : cases) {
        write("fx.sfx", c.sfx);
        write("fx.equ", c.equates);
        const RunResult run = disassemble({"fx.sfx"});
        EXPECT_EQ(run.err, c.err) << "case " << &c - cases;
        EXPECT_EQ(run.exit_status, c.err.empty() ? 0 : 1) << c.err;
    }
}

// A file larger than bvxdis reads is refused by its size, whatever its first lines hold.
TEST_F(BadInput, EquatesFileRefusedByItsSize) {
    write("fx.sfx", kSfx);
    write("fx.equ", kEquates);
    fs::resize_file(dir_.path() / "fx.equ", std::uintmax_t{270} * 1024 * 1024);
    EXPECT_EQ(disassemble({"fx.sfx"}).err,
              "Error- fx.equ is larger than bvxdis reads of an equates or symbols file "
              "(268435456 bytes)\n");
}

// A listing can show any name; a source can only hold names that fit its lines.
TEST_F(BadInput, NamesTooLongForASource) {
    write("fx.sfx", kSfx);
    write("fx.equ",
          kEquates.substr(0, kEquates.size() - 9) + "SFX_" + std::string(260, 'x') + "\tEQU 0\n");
    EXPECT_EQ(disassemble({"fx.sfx"}).exit_status, 0);
    const RunResult run = disassemble({"--source", "fx.sfx"});
    EXPECT_EQ(run.err,
              "Error- name of sound effect 0 too long for a source line at offset 0 in fx.sfx\n");
    EXPECT_EQ(run.out, "");
}

// Found by fuzzing: a long source name once made the comment line of the rebuilt
// source longer than a line, and its second piece failed to compile.
TEST_F(BadInput, LongSourceNamesStayInComments) {
    write("fx.sfx", kSfx);
    write("fx.equ", "; Autogenerated equates for " + std::string(300, 'n') +
                        kEquates.substr(kEquates.find('\n')));
    const RunResult run = disassemble({"--source", "fx.sfx"});
    ASSERT_EQ(run.exit_status, 0) << run.err;
    write("fx.txt", run.out);
    const RunResult again = run_bvxc_binary(dir_.path(), {"0", "fx.txt"});
    EXPECT_EQ(again.err, "");
    EXPECT_EQ(read_file(dir_.path() / "fx.sfx"), kSfx);
}

TEST_F(BadInput, MusicFiles) {
    // One 14-byte instrument at base 0, then `end` as the music data.
    std::string image = std::string("\0\0\0\0\x20\x20\x20\x20\0\0\0\0\x10\0\x11\0", 16) +
                        std::string("\x12\x00\x20\x00", 4) + std::string(12, '\0') +
                        std::string("\0\0", 2);
    std::string unknown = image;
    unknown[32] = static_cast<char>(kTrackOpcodeCount);  // the first byte no opcode is
    std::string main_at_end = image;                     // an empty main block closed last
    main_at_end[4] = '\x22';
    std::string main_beyond = image;
    main_beyond[4] = '\x23';
    const struct {
        std::string image;
        std::string err;
    } cases[] = {
        {image, ""},
        {image.substr(0, 10),
         "Error- file shorter than the 16-byte header at offset 10 in x.mus\n"},
        {image.substr(0, 33),
         "Error- track event cut off by the end of the file at offset 32 in x.mus\n"},
        {unknown, "Error- unknown track opcode " + std::to_string(kTrackOpcodeCount) +
                      " at offset 32 in x.mus\n"},
        {image.substr(0, 17),
         "Error- instrument table addresses do not fit the file at offset 12 in x.mus\n"},
        {main_at_end, ""},
        {main_beyond, "Error- main block of track 0 outside the music data at offset 4 in x.mus\n"},
        {image + std::string(65536 - image.size(), '\0'), ""},  // `end` events up to 64 KiB
        {image + std::string(65537 - image.size(), '\0'),
         "Error- x.mus is larger than any output of bvxc (65536 bytes)\n"},
    };
    for (const auto& c : cases) {
        write("x.mus", c.image);
        const RunResult run = disassemble({"x.mus"});
        EXPECT_EQ(run.err, c.err) << "case " << &c - cases;
        EXPECT_EQ(run.exit_status, c.err.empty() ? 0 : 1) << c.err;
    }
}

// A timer setting is named only by the note that gives it at the default tuning; other
// settings (sfx events, notes at another tuning) are shown as settings alone.
TEST(Disassembler, NoteNamesOnlyWhereANoteGivesTheSetting) {
    const struct {
        uint16_t setting;
        std::string shown;
    } cases[] = {
        {526, "timer 526 (a.4)"}, {500, "timer 500"},
        {14, "timer 14 (b.10)"},  {13, "timer 13"},
        {0, "timer 0"},           {1006, "timer 1006 (c.1)"},
        {1022, "timer 1022"},     {1023, "timer 1023 (c.-1 to as0)"},
        {1024, "value 1024"},
    };
    for (const auto& c : cases) {
        // One 14-byte instrument at base 0, then one event for it and `end`.
        const std::string image = std::string("\0\0\0\0\x20\x20\x20\x20\0\0\0\0\x10\0\x11\0", 16) +
                                  std::string("\x12\x00\x20\x00", 4) + std::string(12, '\0') +
                                  "\x0B" + static_cast<char>(c.setting & 0xFF) +
                                  static_cast<char>(c.setting >> 8) + "\x04" + std::string(2, '\0');
        const Decoded<std::string> listing =
            disassemble_music(std::vector<uint8_t>(image.begin(), image.end()));
        ASSERT_TRUE(listing) << listing.error().reason;
        EXPECT_NE(listing->find("event, same instrument: " + c.shown + ", duration 4\n"),
                  std::string::npos)
            << *listing;
    }
}

// Equates and symbols files are read line by line, so that a file bvxc can't have written
// is refused without being held: a line far longer than bvxc writes, a device that never
// ends. A binary is read no further than the largest bvxc writes.
TEST_F(BadInput, FilesLargerThanBvxcWrites) {
    const std::string head = kEquates.substr(0, kEquates.rfind("SFX_"));
    write("fx.sfx", kSfx);
    const struct {
        std::vector<std::string> args;
        std::string equates;  // fx.equ, unless empty
        std::string err;
    } cases[] = {
        {{"fx.sfx"},
         head + "SFX_" + std::string(65536, 'x') + "\tEQU 0\n",
         "Error- line longer than bvxc writes on line 7 of fx.equ\n"},
        {{"fx.sfx", "/dev/zero"},
         "",
         "Error- line longer than bvxc writes on line 1 of /dev/zero\n"},
        {{"/dev/zero"}, "", "Error- /dev/zero is larger than any output of bvxc (65536 bytes)\n"},
        // A line of 64 KiB is read.
        {{"fx.sfx"}, head + "SFX_" + std::string(65536 - 10, 'x') + "\tEQU 0\n", ""},
    };
    for (const auto& c : cases) {
        if (!c.equates.empty()) {
            write("fx.equ", c.equates);
        }
        const RunResult run = disassemble(c.args);
        EXPECT_EQ(run.err, c.err) << "case " << &c - cases;
        EXPECT_EQ(run.exit_status, c.err.empty() ? 0 : 1) << "case " << &c - cases;
    }
}

// A name read from an equates or symbols file shows its control characters as '?' in a
// listing; a rebuilt source keeps the name it defines.
TEST_F(BadInput, ControlCharactersOfNamesRead) {
    const std::string name =
        "be\x1b]0;t\x07"
        "ep";
    write("fx.sfx", kSfx);
    write("fx.equ",
          "; Autogenerated equates for f\x1bx.txt" +
              kEquates.substr(kEquates.find('\n'), kEquates.rfind("SFX_") - kEquates.find('\n')) +
              "SFX_" + name + "\tEQU 0\n");
    const RunResult listing = disassemble({"fx.sfx"});
    EXPECT_EQ(listing.err, "");
    EXPECT_NE(listing.out.find(", from f?x.txt\n\nsfx 0: be?]0;t?ep, priority 7,"),
              std::string::npos)
        << listing.out;
    const RunResult source = disassemble({"--source", "fx.sfx"});
    EXPECT_NE(source.out.find("\n" + name + " 7\n{\n"), std::string::npos) << source.out;

    write("x.mus", std::string("\0\0\0\0\x20\x20\x20\x20\0\0\0\0\x10\0\x11\0", 16) +
                       std::string("\x12\x00\x20\x00", 4) + std::string(12, '\0') +
                       std::string("\0\0", 2));
    write("x.sym", "BLK_so\x1bng\tEQU 32\nINS_so\x7flo\tEQU 0\n");
    const RunResult music = disassemble({"--symbols", "x.sym", "x.mus"});
    EXPECT_EQ(music.err, "");
    EXPECT_NE(music.out.find("; block so?ng, 2 bytes"), std::string::npos) << music.out;
    EXPECT_NE(music.out.find("instrument 0 (so?lo) at $0012"), std::string::npos) << music.out;
    EXPECT_EQ(music.out.find('\x1b'), std::string::npos);
}

// A listing that can't be written is a failure, not a success with nothing shown.
TEST_F(BadInput, StandardOutputThatCannotBeWritten) {
    if (!fs::exists("/dev/full")) {
        GTEST_SKIP() << "this machine has no /dev/full to stand for a full disk";
    }
    write("fx.sfx", kSfx);
    write("fx.equ", kEquates);
    const RunResult run = run_binary(
        "/bin/sh", dir_.path(), {"-c", "exec \"$0\" --source fx.sfx > /dev/full", BVXDIS_BINARY});
    EXPECT_EQ(run.err, "Error- Couldn't write the listing to standard output\n");
    EXPECT_EQ(run.exit_status, 1);
}

TEST_F(BadInput, SymbolsFiles) {
    write("x.mus", std::string("\0\0\0\0\x20\x20\x20\x20\0\0\0\0\x10\0\x11\0", 16) +
                       std::string("\x12\x00\x20\x00", 4) + std::string(12, '\0') +
                       std::string("\0\0", 2));
    write("x.sym", "; Autogenerated symbols for x.mus\nBLK_song\tEQU 32\nbogus\n");
    EXPECT_EQ(disassemble({"--symbols", "x.sym", "x.mus"}).err,
              "Error- not a symbols file of bvxc (line 3) of x.sym\n");
    write("x.sym",
          "BLK_song\tEQU 32\nBLKSIZE_song\tEQU 2\nINS_solo\tEQU 0\nMUS_MusicData\tEQU 32\n");
    const RunResult run = disassemble({"-s", "x.sym", "x.mus"});
    EXPECT_EQ(run.err, "");
    EXPECT_NE(run.out.find("; block song, 2 bytes: main block of track 0"), std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("instrument 0 (solo) at $0012, 14 bytes\n"), std::string::npos)
        << run.out;
}

TEST_F(BadInput, CommandLine) {
    const std::string usage =
        "Usage:\nbvxdis [--sfx] FILE.sfx [FILE.equ]\nbvxdis --source [--sfx] FILE.sfx [FILE.equ]\n"
        "bvxdis [--music] [--symbols FILE.sym] FILE.mus\n";
    const struct {
        std::vector<std::string> args;
        std::string err;
    } refused[] = {
        {{}, usage},
        {{"a.mus", "b.equ"}, usage},
        {{"--source", "a.mus"}, usage},
        {{"--symbols", "x.sym", "fx.sfx"}, usage},
        {{"--symbols"}, "Error- Option needs a value: --symbols\n" + usage},
        {{"--sauce", "fx.sfx"}, "Error- Unknown option: --sauce\n" + usage},
        {{"--music", "--sfx", "x"}, "Error- Options --music and --sfx given together\n" + usage},
        {{"--sfx", "--music", "--sfx", "x"},
         "Error- Options --music and --sfx given together\n" + usage},
        {{"--sfx", "--symbols", "x.sym", "x.mus"}, usage},
        {{"--music", "--source", "fx.sfx"}, usage},
    };
    for (const auto& c : refused) {
        const RunResult run = disassemble(c.args);
        EXPECT_EQ(run.err, c.err) << testing::PrintToString(c.args);
        EXPECT_EQ(run.exit_status, 1) << testing::PrintToString(c.args);
    }
    for (const std::string help : {"-h", "--help"}) {
        const RunResult run = disassemble({help, "whatever"});
        EXPECT_EQ(run.out.rfind(usage + "      --source", 0), 0U) << run.out;
        EXPECT_EQ(run.exit_status, 0);
    }
    EXPECT_EQ(disassemble({"--version"}).out, "bvxdis " BVXC_VERSION "\n");
    EXPECT_EQ(disassemble({"none.sfx"}).err, "Error- Can't open none.sfx\n");
    write("fx.sfx", kSfx);
    EXPECT_EQ(disassemble({"fx.sfx"}).err, "Error- Can't open fx.equ\n");
    write("other.equ", kEquates);
    const RunResult named = disassemble({"--source", "fx.sfx", "other.equ"});
    EXPECT_EQ(named.exit_status, 0) << named.err;
    EXPECT_NE(named.out.find("\nbeep 7\n{\nnoteoff\nend\n}\n"), std::string::npos) << named.out;
}

// The kind of input follows from ".mus" in any case of letters, or from --music or --sfx;
// a text given by mistake is named as such, where a real output whose equates are missing
// is not.
TEST_F(BadInput, KindsOfInput) {
    const std::string image = std::string("\0\0\0\0\x20\x20\x20\x20\0\0\0\0\x10\0\x11\0", 16) +
                              std::string("\x12\x00\x20\x00", 4) + std::string(12, '\0') +
                              std::string("\0\0", 2);
    const std::string source = "beep 7\n{\nnoteoff\nend\n}\n";
    const std::string music_listing = "; music image for base address $0000";
    const std::string sfx_listing = "; 1 sound effects for base address $0000";
    const auto text_error = [](const std::string& name) {
        return "Error- " + name +
               " reads as text, not as an output of bvxc: give bvxdis the .sfx or .mus file bvxc "
               "wrote\n";
    };
    const struct {
        std::vector<std::pair<std::string, std::string>> files;
        std::vector<std::string> args;
        std::string out;  // what the listing begins with
        std::string err;
    } cases[] = {
        {{{"X.MUS", image}}, {"X.MUS"}, music_listing, ""},
        {{{"x.Mus", image}}, {"x.Mus"}, music_listing, ""},
        {{{"x.bin", image}}, {"--music", "x.bin"}, music_listing, ""},
        {{{"fx.mus", kSfx}, {"fx.equ", kEquates}}, {"--sfx", "fx.mus"}, sfx_listing, ""},
        {{{"fx.mus", kSfx}, {"other.equ", kEquates}},
         {"--source", "--sfx", "fx.mus", "other.equ"},
         "; rebuilt by bvxdis",
         ""},
        // A source given for its output: no equates beside it, or equates it doesn't match.
        {{{"fx.txt", source}}, {"fx.txt"}, "", text_error("fx.txt")},
        {{{"fx.txt", source}, {"fx.equ", kEquates}}, {"fx.txt"}, "", text_error("fx.txt")},
        {{{"tune.mus", "main 1\n{\nc.4 8\nend\n}\n"}}, {"tune.mus"}, "", text_error("tune.mus")},
        {{{"fx.txt", "caf\xC3\xA9 7\r\n{\r\n\tend\r\n}\r\n"}},
         {"fx.txt"},
         "",
         text_error("fx.txt")},
        // Bytes no text holds: the missing equates are what is said.
        {{{"fx.txt", source + '\x01'}}, {"fx.txt"}, "", "Error- Can't open fx.equ\n"},
        {{{"fx.txt", "caf\xC3 7\n"}}, {"fx.txt"}, "", "Error- Can't open fx.equ\n"},
        {{{"fx.txt", "beep 7 { end }"}}, {"fx.txt"}, "", "Error- Can't open fx.equ\n"},
        {{{"fx.sfx", kSfx}}, {"fx.sfx"}, "", "Error- Can't open fx.equ\n"},
        // An equates file named on the command line is read whatever the input.
        {{{"fx.txt", source}}, {"fx.txt", "none.equ"}, "", "Error- Can't open none.equ\n"},
    };
    for (const auto& c : cases) {
        for (const auto& [name, bytes] : c.files) {
            write(name, bytes);
        }
        const RunResult run = disassemble(c.args);
        const std::string what = testing::PrintToString(c.args);
        EXPECT_EQ(run.err, c.err) << what;
        EXPECT_EQ(run.out.substr(0, c.out.size()), c.out) << what;
        EXPECT_EQ(run.exit_status, c.err.empty() ? 0 : 1) << what;
        for (const auto& file : c.files) {
            fs::remove(dir_.path() / file.first);
        }
    }
}

// A symbols file is read only for the image it belongs to: one of another image, or the
// equates or symbols of a .sfx file, is refused by the symbol that shows it.
TEST_F(BadInput, SymbolsOfAnotherImage) {
    write("inst.txt", "lead\n}\n");
    write("song.txt",
          "main 1\n{\nusing lead\nc.4 8\ncall riff\nend\n}\nriff\n{\nd.4 4\nreturn\n}\n");
    write("other.txt", "main 1\n{\nusing lead\nc.4 8\nend\n}\n");
    write("fx.txt", "beep 7\n{\nend\n}\n");
    write("p_fx.txt", "beep 7\n{\nend\n}\n");
    for (const std::vector<std::string>& build : std::vector<std::vector<std::string>>{
             {"--symbols", "song.sym", "0", "song.mus", "inst.txt", "song.txt"},
             {"--symbols", "high.sym", "$8000", "high.mus", "inst.txt", "song.txt"},
             {"--symbols", "other.sym", "0", "other.mus", "inst.txt", "other.txt"},
             {"--symbols", "fx.sym", "0", "fx.txt"},
             {"--prefix", "p_", "--symbols", "p_song.sym", "0", "p_song.mus", "inst.txt",
              "song.txt"},
             {"--prefix", "p_", "--symbols", "p_high.sym", "$8000", "p_high.mus", "inst.txt",
              "song.txt"},
             {"--prefix", "p_", "--symbols", "p_fx.sym", "0", "p_fx.txt"},
         }) {
        const RunResult built = run_bvxc_binary(dir_.path(), build);
        ASSERT_EQ(built.exit_status, 0) << built.err;
    }
    const std::string refused = " is not the symbols file of song.mus: ";
    const struct {
        std::string symbols;
        std::string err;
    } cases[] = {
        {"song.sym", ""},
        {"high.sym",
         "Error- high.sym" + refused + "MUS_Base on line 2 is 32768, the image has 0\n"},
        {"other.sym",
         "Error- other.sym" + refused + "MUS_Size on line 3 is 39, the image has 48\n"},
        {"fx.equ", "Error- fx.equ" + refused + "it is the equates file of a .sfx file (line 1)\n"},
        {"fx.sym", "Error- fx.sym" + refused +
                       "Brevoxa_NumSFX on line 2 names sound effects: a symbol of a .sfx file\n"},
        // Prefixed files are read as the others, and named as they are written.
        {"p_song.sym", ""},
        {"p_high.sym",
         "Error- p_high.sym" + refused + "p_MUS_Base on line 2 is 32768, the image has 0\n"},
        {"p_fx.equ",
         "Error- p_fx.equ" + refused + "it is the equates file of a .sfx file (line 1)\n"},
        {"p_fx.sym",
         "Error- p_fx.sym" + refused +
             "p_Brevoxa_NumSFX on line 2 names sound effects: a symbol of a .sfx file\n"},
    };
    for (const auto& c : cases) {
        const RunResult run = disassemble({"--symbols", c.symbols, "song.mus"});
        EXPECT_EQ(run.err, c.err) << c.symbols;
        EXPECT_EQ(run.exit_status, c.err.empty() ? 0 : 1) << c.symbols;
        EXPECT_EQ(run.out.empty(), !c.err.empty()) << c.symbols;
    }
}

// Each symbol the image tells is checked against it, and symbols written in another
// form than bvxc's equ form are refused by the form's name.
TEST_F(BadInput, SymbolsCheckedAgainstTheImage) {
    // One 14-byte instrument at base 0, then `end` as the music data at 32 to 34.
    write("x.mus", std::string("\0\0\0\0\x20\x20\x20\x20\0\0\0\0\x10\0\x11\0", 16) +
                       std::string("\x12\x00\x20\x00", 4) + std::string(12, '\0') +
                       std::string("\0\0", 2));
    const std::string refused = "Error- x.sym is not the symbols file of x.mus: ";
    const auto form = [](const std::string& name, int line) {
        return "Error- symbols in the " + name +
               " form, not in the equ form bvxdis reads, NAME<tab>EQU value (line " +
               std::to_string(line) + ") of x.sym\n";
    };
    const struct {
        std::string symbols;
        std::string err;
    } cases[] = {
        {"MUS_Track2\tEQU 32\nMUS_Track2Priority\tEQU 0\nBLK_end\tEQU 34\nINS_solo\tEQU 0\n", ""},
        {"MUS_Track2\tEQU 33\n", refused + "MUS_Track2 on line 1 is 33, the image has 32\n"},
        {"MUS_Track0Priority\tEQU 8\n",
         refused + "MUS_Track0Priority on line 1 is 8, the image has 0\n"},
        {"MUS_NumInstruments\tEQU 2\n",
         refused + "MUS_NumInstruments on line 1 is 2, the image has 1\n"},
        {"MUS_InstrumentTableHi\tEQU 18\n",
         refused + "MUS_InstrumentTableHi on line 1 is 18, the image has 17\n"},
        {"BLK_song\tEQU 35\n",
         refused + "BLK_song on line 1 is 35, outside the music data of the image (32 to 34)\n"},
        {"BLK_song\tEQU 20\n",
         refused + "BLK_song on line 1 is 20, outside the music data of the image (32 to 34)\n"},
        {"MUS_MusicData\tEQU 33\n",
         refused +
             "MUS_MusicData on line 1 is 33, outside the music data of the image (32 to 32)\n"},
        {"INS_solo\tEQU 1\n", refused + "INS_solo on line 1 is 1, the image has 1 instruments\n"},
        {"MUS_Base = $0000\n", form("assign", 1)},
        {"; Autogenerated symbols for x.mus\nMUS_Base = $0000\n", form("assign", 2)},
        {"/* Autogenerated symbols for x.mus */\n", form("c", 1)},
        {"#define MUS_Base 0x0000\n", form("c", 1)},
        {"{\n  \"kind\": \"music\",\n", form("json", 1)},
        {"MUS_Base\tEQU $0\n", "Error- not a symbols file of bvxc (line 1) of x.sym\n"},
        // Comments and blank lines are passed over; a file of nothing else has no symbol.
        {"  \n; the end\nBLK_end\tEQU 34 ; end\nBLKSIZE_end\tEQU 2\n", ""},
        {"", "Error- not a symbols file of bvxc (no symbol in it) of x.sym\n"},
        {"; Autogenerated symbols for x.mus\n\n",
         "Error- not a symbols file of bvxc (no symbol in it) of x.sym\n"},
        // Values are read whole, not cut to 32 bits.
        {"BLKSIZE_end\tEQU 4294967296\n",
         refused + "BLKSIZE_end on line 1 is 4294967296, more than the 2 bytes of music data in "
                   "the image\n"},
        {"BLK_end\tEQU 4294967330\n",
         refused +
             "BLK_end on line 1 is 4294967330, outside the music data of the image (32 to 34)\n"},
    };
    for (const auto& c : cases) {
        write("x.sym", c.symbols);
        const RunResult run = disassemble({"--symbols", "x.sym", "x.mus"});
        EXPECT_EQ(run.err, c.err) << c.symbols;
        EXPECT_EQ(run.exit_status, c.err.empty() ? 0 : 1) << c.symbols;
    }
}

}  // namespace
