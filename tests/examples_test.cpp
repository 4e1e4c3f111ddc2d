// The shipped examples compile cleanly, as the README promises.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "tests/support.h"

namespace fs = std::filesystem;

namespace {

class ExamplesTest : public testing::Test {
  protected:
    void SetUp() override {
        for (const fs::directory_entry& entry : fs::directory_iterator(BVXC_EXAMPLES_DIR)) {
            if (entry.path().extension() == ".txt" || entry.path().filename() == "Makefile") {
                fs::copy(entry.path(), dir_.path() / entry.path().filename());
            }
        }
    }
    ScratchDir dir_;
};

// The examples are written as the manual asks: not one warning.
TEST_F(ExamplesTest, Effects) {
    const RunResult run = run_bvxc_binary(dir_.path(), {"-Wall", "$C000", "effects.txt"});
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_TRUE(fs::exists(dir_.path() / "effects.sfx"));
    EXPECT_NE(read_file(dir_.path() / "effects.equ").find("SFX_laser\tEQU 0\n"), std::string::npos);
}

TEST_F(ExamplesTest, Tune) {
    const RunResult run =
        run_bvxc_binary(dir_.path(), {"-Wall", "$4000", "tune.mus", "instruments.txt", "melody.txt",
                                      "bass.txt", "harmony.txt", "drums.txt"});
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.exit_status, 0);
    // The disassembler's golden case lists exactly this image.
    const std::string listed =
        read_file(fs::path(BVXC_CASES_DIR) / "bvxdis/example-tune/tune.mus.hex");
    std::string hex;
    for (const uint8_t byte : read_bytes(dir_.path() / "tune.mus")) {
        char text[4];
        std::snprintf(text, sizeof text, "%02X ", byte);
        hex += text;
    }
    std::string listed_hex;
    std::istringstream lines(listed);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line.substr(0, line.find('#')));
        for (std::string word; words >> word;) {
            listed_hex += word + " ";
        }
    }
    EXPECT_EQ(hex, listed_hex) << "recompile the example tune into the bvxdis case";
}

// The Makefile builds everything, and stops at the first source that fails.
TEST_F(ExamplesTest, MakefileStopsOnTheFirstFailure) {
    if (std::system("make --version >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "make is not installed";
    }
    const std::string make =
        "make -s -C '" + dir_.path().string() + "' BVXC='" BVXC_BINARY "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(make.c_str()), 0);
    EXPECT_TRUE(fs::exists(dir_.path() / "effects.equ"));
    EXPECT_TRUE(fs::exists(dir_.path() / "tune.mus"));
    // One rule makes both files of the effects: a missing .equ is made again.
    fs::remove(dir_.path() / "effects.equ");
    ASSERT_EQ(std::system(make.c_str()), 0);
    EXPECT_TRUE(fs::exists(dir_.path() / "effects.equ"));
    const std::string listings =
        "make -s -C '" + dir_.path().string() + "' BVXC='" BVXC_BINARY "' listings >/dev/null 2>&1";
    ASSERT_EQ(std::system(listings.c_str()), 0);
    for (const std::string name : {"effects.lst", "effects.sym", "tune.lst", "tune.sym"}) {
        EXPECT_TRUE(fs::exists(dir_.path() / name)) << name;
    }

    ASSERT_EQ(std::system(("make -s -C '" + dir_.path().string() + "' clean").c_str()), 0);
    write_file(dir_.path() / "effects.txt", "broken\n");
    EXPECT_NE(std::system(make.c_str()), 0);
    EXPECT_FALSE(fs::exists(dir_.path() / "effects.sfx"));
    EXPECT_FALSE(fs::exists(dir_.path() / "tune.mus"));
}

}  // namespace
