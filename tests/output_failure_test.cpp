// Outputs that can't be written: each failure has its message and exit status 1.
// A full disk is an output that is a symbolic link to /dev/full, made in the test's
// own directory; an output that can't be created is a directory of the output's name.
#include <gtest/gtest.h>

#include "tests/support.h"

namespace fs = std::filesystem;

namespace {

const std::string kEffect = "beep 1\n{\nend\n}\n";

TEST(OutputFailures, EachOutputThatCannotBeWritten) {
    // Standard output of a sound effects run that fails at fx.sfx. The equates are done by then,
    // so their lines are part of it.
    const std::string sfx_progress =
        "Sound Effects Mode...\nSaving sfx equates to : fx.equ\n"
        "1 instruments/sfx were found\nThe current instrument/sfx table is: 18 bytes\n"
        "Saving sfx binary to : fx.sfx\n";
    // Two arguments run the sound effects mode, whose outputs take their names from fx.txt; four
    // run the music mode, which is given its output's name.
    const struct {
        std::string what;
        std::vector<std::string> args;
        std::string output;
        // For fx.equ the two failures differ on standard output: through the link the "Saving"
        // line still appears, while a directory stops the run ahead of it. For fx.sfx and out.mus
        // that line appears either way.
        bool full_disk;  // else the output can't be created
        std::string out;
        std::string err;
    } cases[] = {
        {"equates file on a full disk",
         {"0", "fx.txt"},
         "fx.equ",
         true,
         "Sound Effects Mode...\nSaving sfx equates to : fx.equ\n",
         "Error- Couldn't create equate file for sfx.\nERROR- Couldn't make sfx equates file.\n"},
        {"equates file not created",
         {"0", "fx.txt"},
         "fx.equ",
         false,
         "Sound Effects Mode...\n",
         "Error- Couldn't create equate file for sfx.\nERROR- Couldn't make sfx equates file.\n"},
        {"sfx file on a full disk",
         {"0", "fx.txt"},
         "fx.sfx",
         true,
         sfx_progress,
         "ERROR- Couldn't write instrument/sfx output file.\n"},
        {"sfx file not created",
         {"0", "fx.txt"},
         "fx.sfx",
         false,
         sfx_progress,
         "ERROR- Couldn't write instrument/sfx output file.\n"},
        {"music file on a full disk",
         {"0", "out.mus", "inst.txt", "trk.txt"},
         "out.mus",
         true,
         "Music Mode...\n1 instruments/sfx were found\n"
         "The current instrument/sfx table is: 17 bytes\n"
         "The current music binary size is : 38 bytes\nSaving music binary to : out.mus\n",
         "ERROR- Couldn't write music output file.\n"},
        {"music file not created",
         {"0", "out.mus", "inst.txt", "trk.txt"},
         "out.mus",
         false,
         "Music Mode...\n1 instruments/sfx were found\n"
         "The current instrument/sfx table is: 17 bytes\n"
         "The current music binary size is : 38 bytes\nSaving music binary to : out.mus\n",
         "ERROR- Couldn't write music output file.\n"},
    };
    // Without the device the links would dangle, and writing through one could try to create a
    // file in /dev. The skip leaves the whole test, the directory cases included.
    if (!fs::exists("/dev/full")) {
        GTEST_SKIP() << "this machine has no /dev/full to stand for a full disk";
    }
    for (const auto& c : cases) {
        // A new directory for each case, so that no link, directory or output of an earlier case
        // is in the way.
        ScratchDir dir;
        write_file(dir.path() / "fx.txt", kEffect);
        write_file(dir.path() / "inst.txt", "lead\n{\nend\n}\n");
        write_file(dir.path() / "trk.txt", "song 1\n{\nusing lead\na.4 1\n}\n");
        if (c.full_disk) {
            // Opening follows the link and succeeds; it is the writing of data that fails, for
            // want of space.
            fs::create_symlink("/dev/full", dir.path() / c.output);
        } else {
            // A directory can't be opened as a file for writing, so this fails at the opening,
            // whatever the user's permissions.
            fs::create_directory(dir.path() / c.output);
        }
        const RunResult run = run_bvxc_binary(dir.path(), c.args);
        EXPECT_EQ(run.out, c.out) << c.what;
        EXPECT_EQ(run.err, c.err) << c.what;
        EXPECT_EQ(run.exit_status, 1) << c.what;
    }
}

}  // namespace
