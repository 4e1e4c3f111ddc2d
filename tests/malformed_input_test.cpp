// Hostile sources in every role: each run either succeeds with its outputs or
// prints an error line and exits 1, leaving no output that the failure forbids.
#include <gtest/gtest.h>

#include "tests/support.h"

namespace fs = std::filesystem;

namespace {

struct Malformed {
    std::string name;
    std::string bytes;
    bool is_directory = false;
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
    return {
        {"binary junk", junk(4096)},
        {"NUL and 0xFF bytes", "a 1\n{\n\0\xff\xff\n}\nb\0 2\n{\n}\n\xff\xff\xff\n"s},
        {"NUL inside a statement", "x\n{\nwait \0 5\n}\n"s},
        {"1 MB line without a line feed", std::string(1 << 20, 'x')},
        {"1 MB line of separators", std::string(1 << 20, ',')},
        {"empty file", ""},
        {"directory", "", true},
        {"ends inside CR LF", "a 1\r\n{\r\n}\r"},
        {"ends inside CR LF in a block", "x\r\n{\r\nwait 1\r"},
    };
}

void place(const fs::path& path, const Malformed& source) {
    if (source.is_directory) {
        fs::create_directory(path);
        return;
    }
    write_file(path, source.bytes);
}

void expect_sound_outcome(const RunResult& run, const fs::path& dir, const std::string& output,
                          const std::string& what) {
    ASSERT_TRUE(run.exit_status.has_value()) << what << ": crashed or hung";
    if (run.exit_status == 0) {
        EXPECT_EQ(run.err, "") << what;
        EXPECT_TRUE(fs::exists(dir / output)) << what;
        return;
    }
    EXPECT_EQ(run.exit_status, 1) << what;
    EXPECT_TRUE(run.err.find("Error-") != std::string::npos ||
                run.err.find("ERROR-") != std::string::npos)
        << what << ": " << run.err;
    EXPECT_FALSE(fs::exists(dir / output)) << what;
}

TEST(MalformedInput, AsSfxSource) {
    for (const Malformed& source : malformed_sources()) {
        ScratchDir dir;
        place(dir.path() / "fx.txt", source);
        const RunResult run = run_bvxc_binary(dir.path(), {"$8000", "fx.txt"});
        expect_sound_outcome(run, dir.path(), "fx.sfx", source.name);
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
        expect_sound_outcome(run, dir.path(), "out.mus", source.name);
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
        expect_sound_outcome(run, dir.path(), "out.mus", source.name);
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
