// Outputs must fit the target's 16-bit address space: 65536 bytes load, one more does not.
// Sources are read up to 64 MiB and no further, whatever they are.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <map>

#include "tests/support.h"

namespace fs = std::filesystem;

namespace {

std::string repeated(const std::string& line, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += line;
    }
    return text;
}

// One effect: 3 bytes of tables, a 14-byte header and `body_bytes` of body.
std::string sfx_source(int body_bytes) {
    return "big 1\n{\n" + repeated("rest 1\n", body_bytes / 2) + repeated("end\n", body_bytes % 2) +
           "}\n";
}

// One track block after a 16-byte header and a 16-byte instrument block: 3 bytes per
// wait, 2 for the pan, and 1 more for `return` in the block one byte too large.
const std::string kSong = "song 1\n{\n" + repeated("wait 1\n", 21834) + "pan 1\n";

struct LimitCase {
    std::string what;
    std::vector<std::string> args;
    std::string output;
    std::map<std::string, std::string> at_limit;  // sources of an output of 65536 bytes
    std::map<std::string, std::string> over;      // sources of one of 65537 bytes
    std::string out;                              // what the run over the limit prints
    std::string err;
};

TEST(Limits, OutputsOf65536BytesAreTheLargest) {
    const LimitCase cases[] = {
        {"sfx block",
         {"0", "big.txt"},
         "big.sfx",
         {{"big.txt", sfx_source(65536 - 17)}},
         {{"big.txt", sfx_source(65537 - 17)}},
         "Sound Effects Mode...\nSaving sfx equates to : big.equ\n"
         "1 instruments/sfx were found\nThe current instrument/sfx table is: 65537 bytes\n",
         "Error- Instrument/sfx table is larger than 65536 bytes.\n"
         "ERROR- Couldn't generate instrument/sfx binary block.\n"},
        {"music image",
         {"0", "out.mus", "inst.txt", "trk.txt"},
         "out.mus",
         {{"inst.txt", "a\n}\n"}, {"trk.txt", kSong + "}\n"}},
         {{"inst.txt", "a\n}\n"}, {"trk.txt", kSong + "return\n}\n"}},
         "Music Mode...\n1 instruments/sfx were found\n"
         "The current instrument/sfx table is: 16 bytes\n",
         "Error- Music image is larger than 65536 bytes.\n"
         "ERROR- Couldn't generate music binary block.\n"},
    };
    for (const LimitCase& c : cases) {
        ScratchDir at_limit;
        for (const auto& [name, text] : c.at_limit) {
            write_file(at_limit.path() / name, text);
        }
        const RunResult fits = run_bvxc_binary(at_limit.path(), c.args);
        EXPECT_EQ(fits.exit_status, 0) << c.what << ": " << fits.err;
        EXPECT_EQ(fs::file_size(at_limit.path() / c.output), 65536U) << c.what;

        ScratchDir over;
        for (const auto& [name, text] : c.over) {
            write_file(over.path() / name, text);
        }
        const RunResult too_large = run_bvxc_binary(over.path(), c.args);
        EXPECT_EQ(too_large.out, c.out) << c.what;
        EXPECT_EQ(too_large.err, c.err) << c.what;
        EXPECT_EQ(too_large.exit_status, 1) << c.what;
        EXPECT_FALSE(fs::exists(over.path() / c.output)) << c.what;
    }
}

// A source of exactly `size` bytes: an effect (or a main block) whose "}" is its last line,
// after as many blank lines as it takes.
std::string source_of_size(std::size_t size) {
    std::string text = "beep 1\n{\n";
    text.append(size - text.size() - 2, '\n');
    return text + "}\n";
}

// 64 MiB of source is read whole, some 67 million lines; one byte more fails with one
// message, although a definition or block is open where the bound is passed.
TEST(Limits, SourcesOf64MiBAreTheLargest) {
    const struct {
        std::string what;
        std::vector<std::string> args;
        std::string output;
    } roles[] = {
        {"sfx source", {"0", "big.txt"}, "big.sfx"},
        {"track source", {"0", "out.mus", "inst.txt", "big.txt"}, "out.mus"},
    };
    for (const auto& role : roles) {
        for (const std::size_t size : {kMaxSourceSize, kMaxSourceSize + 1}) {
            ScratchDir dir;
            write_file(dir.path() / "inst.txt", "lead\n}\n");
            write_file(dir.path() / "big.txt", source_of_size(size));
            const RunResult run = run_bvxc_binary(dir.path(), role.args);
            const bool fits = size == kMaxSourceSize;
            EXPECT_EQ(run.err, fits ? "" : "Error- Source file larger than 64 MiB: big.txt\n")
                << role.what << ", " << size << " bytes";
            EXPECT_EQ(run.exit_status, fits ? 0 : 1) << role.what << ", " << size << " bytes";
            EXPECT_EQ(fs::exists(dir.path() / role.output), fits)
                << role.what << ", " << size << " bytes";
        }
    }
}

// A pipe that never ends stops at the bound, in the time ctest allows this test and,
// where the build can run under one (not with AddressSanitizer's reserved shadow
// memory), within an address space of 64 MiB: the source is never held whole.
TEST(EndlessInput, SourceStopsAtTheBound) {
    ScratchDir dir;
    const std::string limit = kSanitized ? "" : "ulimit -v 65536 && ";
    // `yes ''` writes empty lines into the FIFO for ever, or until its reader is gone:
    // the shell becomes bvxc, so that the run's timeout ends it and with it the writer.
    const RunResult run = run_binary(
        "/bin/sh", dir.path(),
        {"-c",
         limit + "mkfifo endless.txt && { yes '' > endless.txt & } && exec \"$0\" 0 endless.txt",
         BVXC_BINARY},
        {.timeout_seconds = 45});
    EXPECT_EQ(run.err, "Error- Source file larger than 64 MiB: endless.txt\n");
    EXPECT_EQ(run.exit_status, 1);
    // A writer still waiting for a reader, had the run not opened the FIFO, gets one
    // and ends when it goes.
    const int fifo = open((dir.path() / "endless.txt").c_str(), O_RDONLY | O_NONBLOCK);
    if (fifo >= 0) {
        close(fifo);
    }
}

TEST(SourceText, InstrumentNumbersAbove255CantBeSelected) {
    std::string instruments;
    for (int i = 0; i < 257; ++i) {
        instruments += "i" + std::to_string(i) + "\n}\n";
    }
    ScratchDir dir;
    write_file(dir.path() / "inst.txt", instruments);
    write_file(dir.path() / "t1.txt", "song 1\n{\nusing i255\na.4 1\nusing i256\n}\n");
    const RunResult run = run_bvxc_binary(dir.path(), {"0", "out.mus", "inst.txt", "t1.txt"});
    EXPECT_EQ(run.err,
              "Error- Instrument number above 255 : i256\n"
              "Error- Invalid command syntax in : t1.txt,5\n"
              "Error- Unexpected end of music block in : t1.txt,5\n");
    EXPECT_EQ(run.exit_status, 1);
    write_file(dir.path() / "t1.txt", "song 1\n{\nusing i255\na.4 1\n}\n");
    EXPECT_EQ(run_bvxc_binary(dir.path(), {"0", "out.mus", "inst.txt", "t1.txt"}).exit_status, 0);
    const std::vector<uint8_t> image = read_bytes(dir.path() / "out.mus");
    ASSERT_GE(image.size(), 5U);
    EXPECT_EQ(std::vector<uint8_t>(image.end() - 5, image.end()),
              (std::vector<uint8_t>{2, 255, 0x0E, 0x02, 1}));
}

}  // namespace
