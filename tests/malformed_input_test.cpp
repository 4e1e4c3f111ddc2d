// Hostile sources in every role: each gives its one result, an output or the error
// lines and exit status 1 with no output, and never a crash.
#include <gtest/gtest.h>

#include "tests/support.h"

namespace fs = std::filesystem;

namespace {

// What a run makes of a source in one role: its exit status and standard error; a run
// that succeeds writes its output, one that fails writes none.
struct Outcome {
    int exit_status;
    std::string err;
};

const Outcome kBuilds = {0, ""};

// A source and what it gives as an sfx source, as an instrument source and as a track
// source, its one result in each.
struct Malformed {
    std::string name;
    std::string bytes;
    bool is_directory;
    Outcome as_sfx;
    Outcome as_instruments;
    Outcome as_track;
};

std::string junk(std::size_t size) {
    std::string bytes;
    uint32_t state = 12345;
    for (std::size_t i = 0; i < size; ++i) {
        state = state * 1103515245U + 12345U;
        bytes.push_back(static_cast<char>(state >> 24));
    }
    return bytes;
}

std::vector<Malformed> malformed_sources() {
    using namespace std::string_literals;
    const std::string no_definition =
        "Error- No instruments/sfx found in source.\n"
        "ERROR- Couldn't generate instrument/sfx binary block.\n";
    // The readers' lines about a source line: "Error- TEXT in : FILE,LINE".
    const auto about_line = [](const std::string& text) {
        return
            [text](const std::string& place) { return "Error- " + text + " in : " + place + "\n"; };
    };
    const auto garbage = about_line("Garbage on line");
    const auto unparsable_header = [](const std::string& place) {
        return "Error- Unable to parse instrument/sfx header in :  " + place + "\n";
    };
    const auto end_of_instrument = about_line("Unexpected end of instrument");
    const auto syntax = about_line("Invalid command syntax");
    const auto end_of_block = about_line("Unexpected end of music block");
    const auto cant_open = [](const std::string& name) {
        return "ERROR- Can't Open Source File:  " + name + "\n";
    };
    const std::string label_again = "Error- Block already defined with label : a\n";
    return {
        {"binary junk",
         junk(4096),
         false,
         {1, garbage("fx.txt,1")},
         {1, garbage("inst.txt,1")},
         {1, garbage("t2.txt,1") + syntax("t2.txt,1")}},
        {"NUL and 0xFF bytes",
         "a 1\n{\n\0\xff\xff\n}\nb\0 2\n{\n}\n\xff\xff\xff\n"s,
         false,
         {1, garbage("fx.txt,3") + end_of_instrument("fx.txt,3")},
         {1, garbage("inst.txt,1")},
         {1, label_again + syntax("t2.txt,1")}},
        {"NUL inside a statement",
         "x\n{\nwait \0 5\n}\n"s,
         false,
         {1, unparsable_header("fx.txt,1")},
         {1, garbage("inst.txt,3") + end_of_instrument("inst.txt,3")},
         {1, garbage("t2.txt,3") + syntax("t2.txt,3") + end_of_block("t2.txt,3")}},
        {"1 MB line without a line feed",
         std::string(1 << 20, 'x'),
         false,
         {1, unparsable_header("fx.txt,1")},
         {1, "Error- Invalid command '" + std::string(255, 'x') + "' in : inst.txt,2\n" +
                 end_of_instrument("inst.txt,2")},
         {1, "Error- Expecting '{'\n" + syntax("t2.txt,2") + end_of_block("t2.txt,2")}},
        {"1 MB line of separators",
         std::string(1 << 20, ','),
         false,
         {1, no_definition},
         {1, no_definition},
         kBuilds},
        {"empty file", "", false, {1, no_definition}, {1, no_definition}, kBuilds},
        {"directory",
         "",
         true,
         {1, cant_open("fx.txt")},
         {1, cant_open("inst.txt")},
         {1, cant_open("t2.txt")}},
        {"ends inside CR LF",
         "a 1\r\n{\r\n}\r",
         false,
         {1, "Error- Invalid command '}?' in : fx.txt,3\n" + end_of_instrument("fx.txt,3")},
         {1, garbage("inst.txt,1")},
         {1, label_again + syntax("t2.txt,1")}},
        {"ends inside CR LF in a block",
         "x\r\n{\r\nwait 1\r",
         false,
         {1, unparsable_header("fx.txt,1")},
         {1, "Error- Invalid command 'wait' in : inst.txt,3\n" + end_of_instrument("inst.txt,3")},
         {1, end_of_block("t2.txt,4")}},
    };
}

void place(const fs::path& path, const Malformed& source) {
    if (source.is_directory) {
        fs::create_directory(path);
        return;
    }
    write_file(path, source.bytes);
}

void expect_outcome(const RunResult& run, const Outcome& expected, const fs::path& output,
                    const std::string& what) {
    ASSERT_TRUE(run.exit_status.has_value()) << what << ": crashed or hung";
    EXPECT_EQ(*run.exit_status, expected.exit_status) << what;
    EXPECT_EQ(run.err, expected.err) << what;
    EXPECT_EQ(fs::exists(output), expected.exit_status == 0) << what;
}

TEST(MalformedInput, AsSfxSource) {
    for (const Malformed& source : malformed_sources()) {
        ScratchDir dir;
        place(dir.path() / "fx.txt", source);
        const RunResult run = run_bvxc_binary(dir.path(), {"$8000", "fx.txt"});
        expect_outcome(run, source.as_sfx, dir.path() / "fx.sfx", source.name);
        // The equates file is put in place only with the .sfx file, by a run that succeeds.
        EXPECT_EQ(fs::exists(dir.path() / "fx.equ"), run.exit_status == 0) << source.name;
    }
}

TEST(MalformedInput, AsInstrumentSource) {
    for (const Malformed& source : malformed_sources()) {
        ScratchDir dir;
        place(dir.path() / "inst.txt", source);
        write_file(dir.path() / "trk.txt", "song 1\n{\nwait 1\n}\n");
        const RunResult run =
            run_bvxc_binary(dir.path(), {"$8000", "out.mus", "inst.txt", "trk.txt"});
        expect_outcome(run, source.as_instruments, dir.path() / "out.mus", source.name);
    }
}

TEST(MalformedInput, AsTrackSource) {
    for (const Malformed& source : malformed_sources()) {
        ScratchDir dir;
        write_file(dir.path() / "inst.txt", "lead\n{\n}\n");
        write_file(dir.path() / "t1.txt", "a 1\n{\nusing lead\na.4 1\n}\n");
        place(dir.path() / "t2.txt", source);
        const RunResult run =
            run_bvxc_binary(dir.path(), {"$8000", "out.mus", "inst.txt", "t1.txt", "t2.txt"});
        expect_outcome(run, source.as_track, dir.path() / "out.mus", source.name);
    }
}

// A source the user may not read, in each role. Root reads any file, so under root
// the runs go as an unprivileged user.
TEST(MalformedInput, UnreadableSource) {
    const struct {
        std::string name;
        std::vector<std::string> args;
    } roles[] = {
        {"fx.txt", {"$8000", "fx.txt"}},
        {"inst.txt", {"$8000", "out.mus", "inst.txt", "t1.txt"}},
        {"t1.txt", {"$8000", "out.mus", "inst.txt", "t1.txt"}},
    };
    for (const auto& role : roles) {
        ScratchDir dir;
        write_file(dir.path() / "inst.txt", "lead\n{\n}\n");
        write_file(dir.path() / "t1.txt", "a 1\n{\nusing lead\na.4 1\n}\n");
        write_file(dir.path() / role.name, "a 1\n{\n}\n");
        fs::permissions(dir.path() / role.name, fs::perms::none);
        if (!unreadable_to_runs(dir.path() / role.name)) {
            GTEST_SKIP() << "this machine lets the test's runs read a file without permissions";
        }
        const RunResult run = run_bvxc_binary(dir.path(), role.args, {.unprivileged = true});
        EXPECT_EQ(run.err, "ERROR- Can't Open Source File:  " + role.name + "\n") << role.name;
        EXPECT_EQ(run.exit_status, 1) << role.name;
    }
}

// A read that fails ends the run, whatever was read before it: /proc/self/mem fails its
// first read on Linux.
TEST(MalformedInput, SourceThatCantBeReadToItsEnd) {
    const std::string mem = "/proc/self/mem";
    if (!fs::exists(mem)) {
        GTEST_SKIP() << "this machine has no " << mem << " whose reads fail";
    }
    const std::string unreadable =
        "Error- Couldn't read source file: /proc/self/mem: Input/output error\n";
    const struct {
        std::vector<std::string> args;
        std::string err;
    } roles[] = {
        {{"$8000", mem}, unreadable},
        {{"$8000", "out.mus", mem, "t1.txt"}, unreadable},
        {{"$8000", "out.mus", "inst.txt", mem},
         unreadable + "Error- Invalid command syntax in : /proc/self/mem,1\n"},
    };
    for (const auto& role : roles) {
        ScratchDir dir;
        write_file(dir.path() / "inst.txt", "lead\n{\n}\n");
        write_file(dir.path() / "t1.txt", "a 1\n{\nusing lead\na.4 1\n}\n");
        const RunResult run = run_bvxc_binary(dir.path(), role.args);
        EXPECT_EQ(run.err, role.err) << testing::PrintToString(role.args);
        EXPECT_EQ(run.exit_status, 1) << testing::PrintToString(role.args);
        EXPECT_FALSE(fs::exists(dir.path() / "out.mus")) << testing::PrintToString(role.args);
    }
}

// A NUL byte fails the line that holds it, in every state of both readers, and the
// reader adds the lines of a failed line there.
TEST(MalformedInput, NulByteFailsItsLine) {
    using namespace std::string_literals;
    const std::string garbage = "Error- Garbage on line in : ";
    const std::string syntax = "Error- Invalid command syntax in : ";
    // Past the reader's first 64 KiB of buffer.
    std::string late = "beep 1\n{\n";
    for (int i = 0; i < 40000; ++i) {
        late += "end\n";
    }
    late += "e\0nd\n}\n"s;
    const struct {
        std::string what;
        bool track;  // a track source, else an sfx source
        std::string source;
        std::string err;
    } cases[] = {
        {"first line", false, "\0beep 1\n{\n}\n"s, garbage + "src.txt,1\n"},
        {"comment in a definition", false, "beep 1\n{\n; a \0 b\n}\n"s,
         garbage + "src.txt,3\nError- Unexpected end of instrument in : src.txt,3\n"},
        {"after the last definition", false, "beep 1\n{\n}\n;\0"s, garbage + "src.txt,4\n"},
        {"line 40003", false, late,
         garbage + "src.txt,40003\nError- Unexpected end of instrument in : src.txt,40003\n"},
        {"between two statements", true, "song 1\n{\nrest 3\0rest 4\n}\n"s,
         garbage + "src.txt,3\n" + syntax +
             "src.txt,3\nError- Unexpected end of music block in : src.txt,3\n"},
        {"where the brace is awaited", true, "song 1\n\0{\n}\n"s,
         garbage + "src.txt,2\n" + syntax +
             "src.txt,2\nError- Unexpected end of music block in : src.txt,2\n"},
        {"outside a block", true, "\0"s, garbage + "src.txt,1\n" + syntax + "src.txt,1\n"},
    };
    for (const auto& c : cases) {
        ScratchDir dir;
        write_file(dir.path() / "inst.txt", "lead\n{\n}\n");
        write_file(dir.path() / "src.txt", c.source);
        const std::vector<std::string> args =
            c.track ? std::vector<std::string>{"$8000", "out.mus", "inst.txt", "src.txt"}
                    : std::vector<std::string>{"$8000", "src.txt"};
        const RunResult run = run_bvxc_binary(dir.path(), args);
        EXPECT_EQ(run.err, c.err) << c.what;
        EXPECT_EQ(run.exit_status, 1) << c.what;
        EXPECT_FALSE(fs::exists(dir.path() / (c.track ? "out.mus" : "src.sfx"))) << c.what;
    }
    // A device of NUL bytes fails on its first line.
    ScratchDir dir;
    const RunResult zero = run_bvxc_binary(dir.path(), {"$8000", "/dev/zero"});
    EXPECT_EQ(zero.err, garbage + "/dev/zero,1\n");
    EXPECT_EQ(zero.exit_status, 1);
}

}  // namespace
