// What bvxmidi promises about the sources it writes, as bvxc does about its outputs:
// no input is ever overwritten, two sources are never one file, and the sources are
// written all or none.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "tests/midi_writer.h"
#include "tests/support.h"

namespace fs = std::filesystem;

namespace {

using Files = std::map<std::string, std::string>;

// Two voices: the sources song_inst.txt, song_1.txt and song_2.txt.
std::string two_voices() {
    midi_test::MidiWriter file(0, 48);
    file.track()
        .note_on(0, 0, 60, 90)
        .note_on(0, 1, 40, 90)
        .note_off(48, 0, 60)
        .note_off(0, 1, 40)
        .end(0);
    const midi_test::Bytes bytes = file.bytes();
    return {bytes.begin(), bytes.end()};
}

// Every file and link under `dir`, by its path there; a link as "-> target".
Files files_in(const fs::path& dir) {
    Files files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dir)) {
        const std::string name = fs::relative(entry.path(), dir).string();
        if (entry.is_symlink()) {
            files[name] = "-> " + fs::read_symlink(entry.path()).string();
        } else if (entry.is_regular_file()) {
            files[name] = read_file(entry.path());
        } else {
            files[name] = "(directory)";
        }
    }
    return files;
}

TEST(BvxmidiOutputs, RefusedBeforeAnythingIsWritten) {
    const struct {
        std::string what;
        std::string midi_name;
        std::function<void(const fs::path&)> prepare;
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {"a source that links to another",
         "song.mid",
         [](const fs::path& dir) { fs::create_symlink("song_2.txt", dir / "song_1.txt"); },
         {"--force", "song.mid"},
         "ERROR- Two outputs name the same file: song_2.txt\n"},
        {"the MIDI file named as a source in capitals",
         "SONG_1.TXT",
         nullptr,
         {"--force", "--name", "song", "SONG_1.TXT"},
         "ERROR- Output file would overwrite an input file: song_1.txt\n"},
        {"an earlier source without --force",
         "song.mid",
         [](const fs::path& dir) { write_file(dir / "song_2.txt", "earlier"); },
         {"song.mid"},
         "ERROR- Output file exists, not replaced without --force: song_2.txt\n"},
    };
    for (const auto& c : cases) {
        ScratchDir dir;
        write_file(dir.path() / c.midi_name, two_voices());
        if (c.prepare) {
            c.prepare(dir.path());
        }
        const Files before = files_in(dir.path());
        const RunResult run = run_binary(BVXMIDI_BINARY, dir.path(), c.args);
        EXPECT_EQ(run.err, c.err) << c.what;
        EXPECT_EQ(run.exit_status, 1) << c.what;
        EXPECT_EQ(files_in(dir.path()), before) << c.what;
    }
}

TEST(BvxmidiOutputs, TheOutputDirectoryIsMadeWithItsParents) {
    ScratchDir dir;
    write_file(dir.path() / "song.mid", two_voices());
    const RunResult run = run_binary(BVXMIDI_BINARY, dir.path(), {"-o", "a/b", "song.mid"});
    EXPECT_EQ(run.exit_status, 0) << run.err;
    for (const std::string name : {"song_inst.txt", "song_1.txt", "song_2.txt"}) {
        EXPECT_TRUE(fs::is_regular_file(dir.path() / "a" / "b" / name)) << name;
    }
    // A file where a parent belongs: nothing is made.
    write_file(dir.path() / "f", "a file");
    const RunResult refused = run_binary(BVXMIDI_BINARY, dir.path(), {"-o", "f/x", "song.mid"});
    EXPECT_EQ(refused.err, "ERROR- Can't make the output directory: f/x: Not a directory\n");
    EXPECT_EQ(refused.exit_status, 1);
}

// A write that fails fails the run, with the file and the system's reason, and
// leaves no file behind: a file-size limit, which would end the run by its signal,
// below the size of the first voice's source (the limit is in blocks of 512 bytes;
// --no-calls keeps its repeated notes written out).
TEST(BvxmidiOutputs, AFileSizeLimitFailsTheRun) {
    midi_test::MidiWriter file(0, 48);
    midi_test::TrackWriter& track = file.track();
    for (int note = 0; note < 400; ++note) {
        track.note_on(0, 0, static_cast<uint8_t>(40 + note % 40), 90)
            .note_off(12, 0, static_cast<uint8_t>(40 + note % 40));
    }
    track.end(0);
    const midi_test::Bytes bytes = file.bytes();
    ScratchDir dir;
    write_file(dir.path() / "song.mid", std::string(bytes.begin(), bytes.end()));
    const Files before = files_in(dir.path());
    const RunResult run =
        run_binary("/bin/sh", dir.path(),
                   {"-c", "ulimit -f 2 && exec \"$0\" --no-calls song.mid", BVXMIDI_BINARY});
    EXPECT_EQ(run.exit_status, 1) << run.err;
    EXPECT_EQ(run.err,
              "ERROR- Couldn't write song_1.txt: File too large\n"
              "ERROR- Couldn't write the sources: no file was written or changed\n");
    EXPECT_EQ(files_in(dir.path()), before);
}

// An earlier source that can't be given up names its file and the reason, and every
// source stays as it was: an immutable file, where the file system has the attribute.
TEST(BvxmidiOutputs, ASourceThatCannotBePutInPlace) {
    ScratchDir dir;
    write_file(dir.path() / "song.mid", two_voices());
    write_file(dir.path() / "song_1.txt", "earlier");
    struct Immutable {
        fs::path file;
        bool made =
            run_binary("/bin/sh", file.parent_path(), {"-c", "chattr +i song_1.txt 2>/dev/null"})
                .exit_status == 0;
        ~Immutable() {
            if (made) {
                (void)run_binary("/bin/sh", file.parent_path(), {"-c", "chattr -i song_1.txt"});
            }
        }
    } immutable{dir.path() / "song_1.txt"};
    if (!immutable.made) {
        GTEST_SKIP() << "this file system has no immutable files, or the tests may not make one";
    }
    const Files before = files_in(dir.path());
    const RunResult run = run_binary(BVXMIDI_BINARY, dir.path(), {"--force", "song.mid"});
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(run.err,
              "ERROR- Can't keep the earlier output under a second name: song_1.txt: Operation "
              "not permitted\n"
              "ERROR- Couldn't write the sources: no file was written or changed\n");
    EXPECT_EQ(files_in(dir.path()), before);
}

}  // namespace
