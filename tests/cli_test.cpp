// The command line end to end: argument counts, base addresses, source opening.
// The option lines are case folders, tests/cases/bvxc/option-*: options stand before
// the base address, and anything that looks like one and is none stops the run before
// the mode line, in the message form given before it.
#include <gtest/gtest.h>

#include "tests/support.h"

namespace {

// Compared whole with standard error, so a changed word, space or line break in the program's
// usage text fails the test below. The brackets mark optional tracks: two arguments select
// effects, four to seven select music.
const std::string kUsage =
    "Usage:\nbvxc $dest_addr sfx_file.txt\nbvxc $dest_addr outfile.mus inst_file.txt trk_1.txt "
    "[trk_2.txt] [trk_3.txt] [trk_4.txt]\n";

TEST(CommandLine, WrongArgumentCountsPrintOnlyTheUsage) {
    // The counts are 0, 1, 3 and 8, the neighbours of the accepted ones: below the two of an
    // effects run, between two and the four of the shortest music run, and one above the seven
    // that four tracks give.
    const std::vector<std::vector<std::string>> command_lines = {
        {},
        {"$8000"},
        {"$8000", "out.mus", "inst.txt"},
        {"$8000", "out.mus", "inst.txt", "1", "2", "3", "4", "5"},
    };
    for (const std::vector<std::string>& args : command_lines) {
        ScratchDir dir;
        // The instrument file exists, so the three-argument run can't fail merely because that
        // source is missing.
        write_file(dir.path() / "inst.txt", "lead\n{\n}\n");
        const RunResult run = run_bvxc_binary(dir.path(), args);
        EXPECT_EQ(run.out, "") << "arguments " << testing::PrintToString(args);
        EXPECT_EQ(run.err, kUsage) << "arguments " << testing::PrintToString(args);
        EXPECT_EQ(run.exit_status, 1) << "arguments " << testing::PrintToString(args);
    }
}

// The base address is one operand written whole; it shows in the equates file as the
// address of the first table.
TEST(CommandLine, BaseAddressForms) {
    // Values are kept as 16 bits, so a negative one wraps: -1 gives 65536 - 1 = 65535, and -32768
    // gives 32768. Leading zeros don't make a number octal, a fraction is accepted when it is
    // empty or all zeros ("5.", "$40.00"), and a minus sign may follow "$".
    const struct {
        std::string argument;
        std::string table_address;
    } cases[] = {
        {"-1", "65535"},
        {"%0", "0"},
        {"0", "0"},
        {"$8000", "32768"},
        {"$c000", "49152"},
        {"49152", "49152"},
        {"0049152", "49152"},
        {"%1100000000000000", "49152"},
        {"%1000000000000000", "32768"},
        {"+5", "5"},
        {"$40.00", "64"},
        {"5.", "5"},
        {"$FFFF", "65535"},
        {"65535", "65535"},
        {"-32768", "32768"},
        {"$-1", "65535"},
        {"%1.0", "1"},
    };
    for (const auto& c : cases) {
        ScratchDir dir;
        // One effect with an empty body is enough source for the run to succeed and write its
        // equates.
        write_file(dir.path() / "fx.txt", "beep 1\n{\n}\n");
        const RunResult run = run_bvxc_binary(dir.path(), {c.argument, "fx.txt"});
        EXPECT_EQ(run.exit_status, 0) << "argument '" << c.argument << "': " << run.err;
        // The equates file takes the source's name, fx.txt giving fx.equ. The tab before the
        // number and the line break after it pin the whole value: without the line break, an
        // expected 5 would also match 512.
        EXPECT_NE(read_file(dir.path() / "fx.equ")
                      .find("Brevoxa_SFX_ATableLo\tEQU " + c.table_address + "\n"),
                  std::string::npos)
            << "argument '" << c.argument << "'";
    }
}

// Two arguments select effects mode before the address is parsed, so the mode line is still
// expected on standard output, followed by the address error alone.
TEST(CommandLine, InvalidBaseAddressesOpenNothing) {
    // The range cases include 65536 written as "$10000" and as a one with sixteen zeros after "%",
    // both one past the largest address. 4294967296 is 2^32, which would pass as 0 if it were cut
    // to 32 bits before the range check. A sign or prefix without a digit is refused, as are
    // surrounding spaces and a fraction that isn't zero.
    for (const std::string argument : {"$40.80",
                                       "abc",
                                       "%2",
                                       "1.1",
                                       "-",
                                       "",
                                       "$",
                                       "%",
                                       "$C0OO",
                                       "0x4000",
                                       "$10000",
                                       "70000",
                                       "-40000",
                                       " 5",
                                       "5 ",
                                       "$-",
                                       "12abc",
                                       "4294967296",
                                       "%10000000000000000",
                                       "%-1",
                                       "5.x",
                                       "$4.0.0",
                                       "+",
                                       ".5"}) {
        ScratchDir dir;
        // missing.txt is never created. If an address were wrongly accepted, the run would
        // complain about the source instead, so the exact error text also proves that the address
        // is checked first.
        const RunResult run = run_bvxc_binary(dir.path(), {argument, "missing.txt"});
        EXPECT_EQ(run.out, "Sound Effects Mode...\n") << "argument '" << argument << "'";
        EXPECT_EQ(run.err, "Invalid Base Address\n") << "argument '" << argument << "'";
        EXPECT_EQ(run.exit_status, 1) << "argument '" << argument << "'";
    }
}

// Alone on the command line they answer; anywhere else they are ordinary arguments.
// The help text itself is the case folder help's.
TEST(CommandLine, HelpAndVersion) {
    const std::string help = read_file(std::filesystem::path(BVXC_CASES_DIR) / "bvxc/help/stdout");
    // The first argument decides: "--help" answers even with a file name after it, and "--version
    // --help" prints just the version. After "0", "--help" stands in the source's place and is
    // reported as a file that can't be opened.
    const struct {
        std::vector<std::string> args;
        std::string out;
        std::string err;
        int exit_status;
    } cases[] = {
        {{"-h"}, help, "", 0},
        {{"--help", "fx.txt"}, help, "", 0},
        {{"--version"}, "bvxc " BVXC_VERSION "\n", "", 0},
        {{"0", "--help"}, "Sound Effects Mode...\n", "ERROR- Can't Open Source File:  --help\n", 1},
        {{"--version", "--help"}, "bvxc " BVXC_VERSION "\n", "", 0},
    };
    for (const auto& c : cases) {
        ScratchDir dir;
        const RunResult run = run_bvxc_binary(dir.path(), c.args);
        EXPECT_EQ(run.out, c.out) << "arguments " << testing::PrintToString(c.args);
        EXPECT_EQ(run.err, c.err) << "arguments " << testing::PrintToString(c.args);
        EXPECT_EQ(run.exit_status, c.exit_status) << "arguments " << testing::PrintToString(c.args);
    }
}

// An answer that can't be shown fails, in every program.
TEST(CommandLine, HelpAndVersionThatCannotBeWritten) {
    if (!std::filesystem::exists("/dev/full")) {
        GTEST_SKIP() << "this machine has no /dev/full to stand for a full disk";
    }
    // The messages differ in capitals and in the final full stop, and each is compared whole.
    const struct {
        std::string binary;
        std::string err;
    } programs[] = {
        {BVXC_BINARY, "ERROR- Couldn't write to standard output.\n"},
        {BVXDIS_BINARY, "Error- Couldn't write to standard output\n"},
        {BVXMIDI_BINARY, "ERROR- Couldn't write to standard output\n"},
        {BVXPLAY_BINARY, "ERROR- Couldn't write to standard output\n"},
    };
    for (const auto& program : programs) {
        for (const std::string option : {"--help", "--version"}) {
            ScratchDir dir;
            // The shell makes the redirection, since the harness captures standard output itself.
            // The program's path arrives as $0, so it needs no quoting inside the script, and exec
            // puts the program in the shell's place, so the exit status is its own.
            const RunResult run =
                run_binary("/bin/sh", dir.path(),
                           {"-c", "exec \"$0\" " + option + " > /dev/full", program.binary});
            EXPECT_EQ(run.err, program.err) << program.binary << " " << option;
            EXPECT_EQ(run.exit_status, 1) << program.binary << " " << option;
        }
    }
}

// A standard output whose reader has gone ends no program by its signal: where the
// output was the work, the run fails with a message; where the work was done (the
// files written), it succeeds.
TEST(CommandLine, StandardOutputAClosedPipe) {
    ScratchDir dir;
    write_file(dir.path() / "fx.txt", "beep 1\n{\nend\n}\n");
    // This run also makes fx.sfx, the input of the first case below, so the test stops here if it
    // fails.
    ASSERT_EQ(run_bvxc_binary(dir.path(), {"0", "fx.txt"}).exit_status, 0);
    write_file(dir.path() / "song.mid",
               decode_hex(read_file(BVXC_CASES_DIR "/bvxmidi/convert/song.mid.hex"), "song.mid"));
    const struct {
        std::string binary;
        std::vector<std::string> args;
        int exit_status;
        std::string err;
    } cases[] = {
        {BVXDIS_BINARY, {"fx.sfx"}, 1, "Error- Couldn't write the listing to standard output\n"},
        {BVXDIS_BINARY, {"--help"}, 1, "Error- Couldn't write to standard output\n"},
        {BVXMIDI_BINARY, {"--force", "song.mid"}, 0, ""},
        {BVXC_BINARY, {"0", "fx.txt"}, 0, ""},
    };
    for (const auto& c : cases) {
        // The reader, true, exits at once, and the sleep gives it time to go before the program
        // writes. A pipeline reports its last command's status, so the program's own goes to a
        // file. Death by SIGPIPE would show there as 141 (128 + 13), which no case expects.
        std::vector<std::string> args = {
            "-c", "{ sleep 0.2; \"$0\" \"$@\"; echo $? > status; } | true", c.binary};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const RunResult run = run_binary("/bin/sh", dir.path(), args);
        const std::string what = c.binary + " " + c.args[0];
        EXPECT_EQ(run.err, c.err) << what;
        EXPECT_EQ(read_file(dir.path() / "status"), std::to_string(c.exit_status) + "\n") << what;
    }
    // The exit status alone wouldn't prove that the conversion wrote its file.
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "song_1.txt"));
}

TEST(CommandLine, SourcesThatCannotBeRead) {
    ScratchDir dir;
    std::filesystem::create_directory(dir.path() / "adir");
    // A directory exists and may even open for reading on some systems, yet it must give the same
    // message as a missing file.
    for (const std::string name : {"nothere.txt", "adir"}) {
        const RunResult run = run_bvxc_binary(dir.path(), {"0", name});
        EXPECT_EQ(run.err, "ERROR- Can't Open Source File:  " + name + "\n") << name;
        EXPECT_EQ(run.exit_status, 1) << name;
    }
    // The one entry left is adir itself, so neither failed run left an output or a temporary file
    // behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              1);
}

// Every way of giving a value names the same file.
TEST(CommandLine, OptionValueForms) {
    // The first element spells out its type so that the loop's list can be deduced; the others
    // then convert to it.
    for (const std::vector<std::string>& options : {std::vector<std::string>{"--listing", "a.lst"},
                                                    {"--listing=a.lst"},
                                                    {"-l", "a.lst"},
                                                    {"-la.lst"}}) {
        ScratchDir dir;
        write_file(dir.path() / "fx.txt", "beep 1\n{\n}\n");
        std::vector<std::string> args = options;
        // The options must come before the base address, so the operands are appended after them.
        args.insert(args.end(), {"0", "fx.txt"});
        const RunResult run = run_bvxc_binary(dir.path(), args);
        EXPECT_EQ(run.exit_status, 0) << testing::PrintToString(options) << run.err;
        // Success alone wouldn't show that the value was split off correctly: a form misread as
        // "=a.lst" would still write a listing, under the wrong name.
        EXPECT_TRUE(std::filesystem::exists(dir.path() / "a.lst"))
            << testing::PrintToString(options);
    }
}

}  // namespace
