// Outputs must fit the target's 16-bit address space: 65536 bytes load, one more does not.
#include <gtest/gtest.h>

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

TEST(Limits, SfxBlockOf65536BytesIsTheLargest) {
    ScratchDir dir;
    write_file(dir.path() / "big.txt", sfx_source(65536 - 17));
    RunResult run = run_bvxc_binary(dir.path(), {"0", "big.txt"});
    EXPECT_EQ(run.exit_status, 0) << run.err;
    EXPECT_EQ(fs::file_size(dir.path() / "big.sfx"), 65536U);

    fs::remove(dir.path() / "big.sfx");
    write_file(dir.path() / "big.txt", sfx_source(65537 - 17));
    run = run_bvxc_binary(dir.path(), {"0", "big.txt"});
    EXPECT_EQ(run.out,
              "Sound Effects Mode...\nSaving sfx equates to : big.equ\n"
              "1 instruments/sfx were found\nThe current instrument/sfx table is: 65537 bytes\n");
    EXPECT_EQ(run.err,
              "Error- Instrument/sfx table is larger than 65536 bytes.\n"
              "ERROR- Couldn't generate instrument/sfx binary block.\n");
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_FALSE(fs::exists(dir.path() / "big.sfx"));
}

TEST(Limits, MusicImageOf65536BytesIsTheLargest) {
    // 16 header bytes, a 16-byte instrument block, then the music data.
    const std::string block = "song 1\n{\n" + repeated("wait 1\n", 21834) + "pan 1\n";
    ScratchDir dir;
    write_file(dir.path() / "inst.txt", "a\n}\n");
    write_file(dir.path() / "trk.txt", block + "}\n");
    RunResult run = run_bvxc_binary(dir.path(), {"0", "out.mus", "inst.txt", "trk.txt"});
    EXPECT_EQ(run.exit_status, 0) << run.err;
    EXPECT_EQ(fs::file_size(dir.path() / "out.mus"), 65536U);

    fs::remove(dir.path() / "out.mus");
    write_file(dir.path() / "trk.txt", block + "return\n}\n");
    run = run_bvxc_binary(dir.path(), {"0", "out.mus", "inst.txt", "trk.txt"});
    EXPECT_EQ(run.out,
              "Music Mode...\n1 instruments/sfx were found\n"
              "The current instrument/sfx table is: 16 bytes\n");
    EXPECT_EQ(run.err,
              "Error- Music image is larger than 65536 bytes.\n"
              "ERROR- Couldn't generate music binary block.\n");
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_FALSE(fs::exists(dir.path() / "out.mus"));
}

}  // namespace
