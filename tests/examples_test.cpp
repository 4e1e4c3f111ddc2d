// The shipped examples compile cleanly, as the README promises.
#include <gtest/gtest.h>

#include "tests/support.h"

namespace fs = std::filesystem;

namespace {

class ExamplesTest : public testing::Test {
  protected:
    void SetUp() override {
        for (const fs::directory_entry& entry : fs::directory_iterator(BVXC_EXAMPLES_DIR)) {
            if (entry.path().extension() == ".txt") {
                fs::copy(entry.path(), dir_.path() / entry.path().filename());
            }
        }
    }
    ScratchDir dir_;
};

TEST_F(ExamplesTest, Effects) {
    const RunResult run = run_bvxc_binary(dir_.path(), {"$C000", "effects.txt"});
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_TRUE(fs::exists(dir_.path() / "effects.sfx"));
    EXPECT_NE(read_file(dir_.path() / "effects.equ").find("SFX_laser\tEQU 0\n"), std::string::npos);
}

TEST_F(ExamplesTest, Tune) {
    const RunResult run = run_bvxc_binary(
        dir_.path(), {"$4000", "tune.mus", "instruments.txt", "melody.txt", "bass.txt"});
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_TRUE(fs::exists(dir_.path() / "tune.mus"));
}

}  // namespace
