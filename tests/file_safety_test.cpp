// What bvxc promises about files: no source is ever overwritten, and outputs are
// replaced whole or not at all.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <map>
#include <set>

#include "files/output_target.h"
#include "tests/support.h"

namespace fs = std::filesystem;

namespace {

using Files = std::map<std::string, std::string>;

// Runs the compiler binary in scratch directories filled with tiny sources, then checks its
// messages, its exit status and what became of the files. The usual pattern is to write the
// sources and any earlier outputs, take a snapshot with files_in, run, and compare with a second
// snapshot. The snapshot has to come after all the setup, or the setup itself would show up as a
// change. These three sources are shared by most of the tests, which also rely on the exact sizes
// they compile to: 18 bytes for the effect block and 38 for the music image.
const std::string kEffect = "beep 1\n{\nend\n}\n";
const std::string kInstruments = "lead\n{\nend\n}\n";
const std::string kTrack = "song 1\n{\nusing lead\na.4 1\n}\n";

// Names are joined to the directory, so any subdirectory in them must exist already. Tests call
// this twice to lay earlier outputs over a set of sources.
void write_all(const fs::path& dir, const Files& files) {
    for (const auto& [name, text] : files) {
        write_file(dir / name, text);
    }
}

// Every regular file of the directory with its bytes; links are listed as "-> target".
Files files_in(const fs::path& dir) {
    Files files;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        // Links are tested first because is_regular_file follows them. Otherwise a link would be
        // listed with its target's bytes, and a run that replaced the link by a plain copy would
        // go unnoticed.
        if (entry.is_symlink()) {
            files[name] = "-> " + fs::read_symlink(entry.path()).string();
        } else if (entry.is_regular_file()) {
            // Directories and devices are left out, and nothing below a subdirectory is looked at.
            files[name] = read_file(entry.path());
        }
    }
    return files;
}

// Looks for the mark ".bvxc-" anywhere in a name, in this one directory. It does not descend, so a
// test with outputs in a subdirectory has to ask about that one separately.
bool holds_temporary_file(const fs::path& dir) {
    for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
        if (entry.path().filename().string().find(".bvxc-") != std::string::npos) {
            return true;
        }
    }
    return false;
}

// A run that must stop with `err` and leave every file of its directory as it was.
struct RefusedRun {
    std::string what;
    // Written before prepare is called, so that hard links have a file to point to.
    Files files;
    std::function<void(const fs::path&)> prepare;  // links and the like
    // The text "{dir}" stands for the scratch directory, whose path is known once the case runs.
    // It is filled in here and in err alike.
    std::vector<std::string> args;
    std::string err;
};

// Each case gets a directory of its own. The run must print exactly the expected message, exit
// with 1, get no further than its mode line, and leave the directory equal to the snapshot.
TEST(FileSafety, NoSourceIsEverOverwritten) {
    // The returned function captures the two names by copy, since it is called long after these
    // parameters are gone. A symbolic link stores its target as written, relative to the link's
    // directory, and the target need not exist: one case links to an image that is still to be
    // made.
    const auto link = [](std::string target, std::string name) {
        return [=](const fs::path& dir) { fs::create_symlink(target, dir / name); };
    };
    // Unlike a symbolic link, a hard link needs an existing file. It also has no path that leads
    // back to the other name, so comparing resolved paths would not reveal that both are one file.
    const auto hard_link = [](std::string target, std::string name) {
        return [=](const fs::path& dir) { fs::create_hard_link(dir / target, dir / name); };
    };
    const Files music = {{"inst.txt", kInstruments}, {"t1.txt", kTrack}, {"t2.txt", kTrack}};
    // Two forms of command line appear here. Music takes an address, the image to write, an
    // instrument source and then tracks; effects take an address and one source, from whose name
    // the .equ and .sfx outputs are derived. With the output name forgotten, "$4000 melody.txt
    // inst.txt bass.txt" makes melody.txt the image. It is not among the sources then, so its
    // contents alone can tell that it must not be replaced.
    const RefusedRun cases[] = {
        {"output named as a track",
         music,
         nullptr,
         {"$4000", "t1.txt", "inst.txt", "t2.txt", "t1.txt"},
         "ERROR- Output file would overwrite a source file: t1.txt\n"},
        {"output spelled otherwise",
         music,
         nullptr,
         {"$4000", "./inst.txt", "inst.txt", "t1.txt"},
         "ERROR- Output file would overwrite a source file: ./inst.txt\n"},
        {"output a hard link to a track",
         music,
         hard_link("t2.txt", "out.mus"),
         {"$4000", "out.mus", "inst.txt", "t1.txt", "t2.txt"},
         "ERROR- Output file would overwrite a source file: out.mus\n"},
        {"output a symbolic link to a track",
         music,
         link("t1.txt", "out.mus"),
         {"$4000", "out.mus", "inst.txt", "t1.txt"},
         "ERROR- Output file would overwrite a source file: out.mus\n"},
        {"sfx source named .equ",
         {{"x.equ", kEffect}},
         nullptr,
         {"0", "x.equ"},
         "ERROR- Output file would overwrite a source file: x.equ\n"},
        {"sfx source named .sfx",
         {{"x.sfx", kEffect}},
         nullptr,
         {"0", "x.sfx"},
         "ERROR- Output file would overwrite a source file: x.sfx\n"},
        {"the .equ first",
         {{"fx.txt", kEffect}},
         [](const fs::path& dir) {
             // Both derived outputs lead to the source, so the name in the expected message shows
             // which one is checked first.
             fs::create_symlink("fx.txt", dir / "fx.equ");
             fs::create_symlink("fx.txt", dir / "fx.sfx");
         },
         {"0", "fx.txt"},
         "ERROR- Output file would overwrite a source file: fx.equ\n"},
        {"two outputs, one file",
         {{"fx.txt", kEffect}, {"fx.sfx", "earlier"}},
         link("fx.sfx", "fx.equ"),
         {"0", "fx.txt"},
         "ERROR- Two outputs name the same file: fx.sfx\n"},
        {"the output name forgotten",
         {{"melody.txt", kTrack}, {"inst.txt", kInstruments}, {"bass.txt", kTrack}},
         nullptr,
         {"$4000", "melody.txt", "inst.txt", "bass.txt"},
         "ERROR- Output file is no music image, not replaced: melody.txt\n"},
        {"a track with a Latin-1 byte and a comment after its brace as the image",
         {{"melody.txt", "song 1\n{ ; caf\xe9\nusing lead\n}\n"},
          {"inst.txt", kInstruments},
          {"bass.txt", kTrack}},
         nullptr,
         {"$4000", "melody.txt", "inst.txt", "bass.txt"},
         "ERROR- Output file is no music image, not replaced: melody.txt\n"},
        {"an image cut short as the image",
         {{"old.mus", earlier_music_image().substr(0, 24)},
          {"inst.txt", kInstruments},
          {"t1.txt", kTrack}},
         nullptr,
         {"$4000", "old.mus", "inst.txt", "t1.txt"},
         "ERROR- Output file is no music image, not replaced: old.mus\n"},
        {"a listing named as a track in capitals",
         {{"inst.txt", kInstruments}, {"trk.txt", kTrack}},
         nullptr,
         {"--listing", "TRK.TXT", "$4000", "t.mus", "inst.txt", "trk.txt"},
         "ERROR- Output file would overwrite a source file: TRK.TXT\n"},
        {"a listing named as the image in capitals",
         music,
         nullptr,
         {"--listing", "T.MUS", "$4000", "t.mus", "inst.txt", "t1.txt"},
         "ERROR- Two outputs name the same file: T.MUS\n"},
        {"an image named as a source in other letters of another alphabet",
         {{"\xc3\x84rger.txt", kTrack}, {"inst.txt", kInstruments}},
         nullptr,
         {"$4000", "\xc3\xa4rger.TXT", "inst.txt", "\xc3\x84rger.txt"},
         "ERROR- Output file would overwrite a source file: \xc3\xa4rger.TXT\n"},
        {"a copy of a source with CR LF line ends as the image",
         {{"old.mus", "song 1\r\n  {  \r\nusing lead\r\n}\r\n"},
          {"inst.txt", kInstruments},
          {"t1.txt", kTrack}},
         nullptr,
         {"$4000", "old.mus", "inst.txt", "t1.txt"},
         "ERROR- Output file is no music image, not replaced: old.mus\n"},
        {"a new image and its listing, spelled otherwise",
         music,
         nullptr,
         {"-l", "new.mus", "$4000", "./new.mus", "inst.txt", "t1.txt"},
         "ERROR- Two outputs name the same file: new.mus\n"},
        {"a new listing named as the .sfx",
         {{"x.txt", kEffect}},
         nullptr,
         {"-l", "./x.sfx", "$8000", "x.txt"},
         "ERROR- Two outputs name the same file: ./x.sfx\n"},
        {"a new listing and symbols file, one by its full name",
         music,
         nullptr,
         {"-l", "o.lst", "-s", "{dir}/o.lst", "$4000", "out.mus", "inst.txt", "t1.txt"},
         "ERROR- Two outputs name the same file: {dir}/o.lst\n"},
        {"a listing that links to the image still to be made",
         music,
         link("t.mus", "l.lst"),
         {"--listing", "l.lst", "$4000", "t.mus", "inst.txt", "t1.txt"},
         "ERROR- Two outputs name the same file: l.lst\n"},
        {"an image that is a link loop",
         music,
         [](const fs::path& dir) {
             // The two links point at each other, so following them never reaches a file.
             fs::create_symlink("b.mus", dir / "a.mus");
             fs::create_symlink("a.mus", dir / "b.mus");
         },
         {"$4000", "a.mus", "inst.txt", "t1.txt"},
         "ERROR- Output file can't be resolved: a.mus: Too many levels of symbolic links\n"},
        {"a listing at the end of 41 links",
         {{"fx.txt", kEffect}},
         [](const fs::path& dir) {
             // Makes l0 -> l1 up to l40 -> l41, which is 41 links ending at a name that does not
             // exist. Linux follows at most 40 in one lookup.
             for (int i = 0; i < 41; ++i) {
                 fs::create_symlink("l" + std::to_string(i + 1), dir / ("l" + std::to_string(i)));
             }
         },
         {"-l", "l0", "0", "fx.txt"},
         "ERROR- Output file can't be resolved: l0: Too many levels of symbolic links\n"},
        {"an image behind links to directories that the system refuses",
         music,
         [](const fs::path& dir) {
             // 40 links to directories, then one to the source: 41 for the system.
             fs::create_symlink(".", dir / "d0");
             // Each link leads to the one before it, so resolving d39 passes d39, d38 and so on
             // down to d0: 40 links, all of them ending in the same directory.
             for (int i = 1; i < 40; ++i) {
                 fs::create_symlink("d" + std::to_string(i - 1), dir / ("d" + std::to_string(i)));
             }
             // This is the 41st link. It does lead to a source, but the expected message is the
             // one about resolving the name, not the one about overwriting.
             fs::create_symlink("d39/t1.txt", dir / "out.mus");
         },
         {"$4000", "out.mus", "inst.txt", "t1.txt"},
         "ERROR- Output file can't be resolved: out.mus: Too many levels of symbolic links\n"},
    };
    for (const RefusedRun& c : cases) {
        ScratchDir dir;
        write_all(dir.path(), c.files);
        // Cases without links leave this null, and calling an empty std::function throws.
        if (c.prepare) {
            c.prepare(dir.path());
        }
        // Taken after prepare, so the links are part of what must stay unchanged.
        const Files before = files_in(dir.path());
        const auto in_dir = [&](std::string text) {
            // Each search starts over from the beginning and ends when no placeholder is left. The
            // 5 below is the length of "{dir}".
            for (std::size_t at; (at = text.find("{dir}")) != std::string::npos;) {
                text.replace(at, 5, dir.path().string());
            }
            return text;
        };
        std::vector<std::string> args;
        for (const std::string& arg : c.args) {
            args.push_back(in_dir(arg));
        }
        const RunResult run = run_bvxc_binary(dir.path(), args);
        // The whole error text is compared, so a second message would fail the case as well.
        EXPECT_EQ(run.err, in_dir(c.err)) << c.what;
        EXPECT_EQ(run.exit_status, 1) << c.what;
        // The mode follows from how many arguments remain, counted from the address on: two
        // (address and source) mean effects, more mean music. For "-l ./x.sfx $8000 x.txt" the
        // address is at index 2 of 4, which leaves 2. For "--listing l.lst $4000 t.mus inst.txt
        // t1.txt" it is at index 2 of 6, which leaves 4.
        const bool sfx_mode = c.args.end() - std::find_if(c.args.begin(), c.args.end(),
                                                          [](const std::string& arg) {
                                                              // "0" is compared as a whole word, so that an output
                                                              // name such as "l0" is not taken for the address.
                                                              return arg == "0" || arg[0] == '$';
                                                          }) ==
                              2;
        // Nothing may follow the mode line: the refusal comes before the run reports any
        // instruments or sizes.
        EXPECT_EQ(run.out, sfx_mode ? "Sound Effects Mode...\n" : "Music Mode...\n") << c.what;
        // This covers new files too, since a file added by the run would make the two maps differ.
        EXPECT_EQ(files_in(dir.path()), before) << c.what;
    }
}

// Names in one directory are one file when they are equal with case folded, as file
// systems that ignore case compare them; other names, and other directories, are not.
TEST(FileSafety, NamesEqualWhenCaseIsFolded) {
    // Apart from the subdirectory nothing is created, so none of the names belongs to an existing
    // file and the answer has to come from directory and name alone.
    ScratchDir dir;
    fs::create_directory(dir.path() / "sub");
    // Letters outside ASCII are spelled as their UTF-8 bytes. The name ending in \xff holds a byte
    // that can't occur in UTF-8, and it must still count as a different name, not as an equal one.
    const struct {
        std::string a;
        std::string b;
        bool one_file;
    } cases[] = {
        {"fx.sfx", "FX.SFX", true},
        {"fx.sfx", "fx.equ", false},
        {"fx.txt", "fx.sfx", false},
        {"\xc3\xa9t\xc3\xa9.txt", "\xc3\x89T\xc3\x89.TXT", true},  // Latin-1
        {"\xc4\xb9.txt", "\xc4\xba.txt", true},                    // Latin Extended-A, odd capital
        {"\xc4\x80.txt", "\xc4\x81.txt", true},                    // even capital
        {"\xc4\x81.txt", "\xc4\x82.txt", false},                   // two letters
        {"\xce\xa3.txt", "\xcf\x83.txt", true},                    // Greek
        {"\xd0\x96.txt", "\xd0\xb6.txt", true},                    // Cyrillic
        {"\xd0\x81.txt", "\xd1\x91.txt", true},
        {"a.txt", "a.txt\xff", false},
        {"sub/x.txt", "x.txt", false},
        {"sub/X.TXT", "./sub/x.txt", true},
    };
    for (const auto& c : cases) {
        const fs::path a = dir.path() / c.a;
        const fs::path b = dir.path() / c.b;
        // The functions are called directly instead of through the binary, which checks the
        // comparison itself, on names that differ as well as on names that match.
        EXPECT_EQ(same_file(identify_file(a.string()), identify_file(b.string())), c.one_file)
            << c.a << " and " << c.b;
    }
}

// The image's name may hold an earlier image, or nothing: that file is replaced.
TEST(FileSafety, AnEarlierImageOrAnEmptyFileIsReplaced) {
    // An empty file passes because it holds nothing that could be lost; any other contents must
    // read as a music image.
    for (const std::string& earlier : {std::string(), earlier_music_image()}) {
        ScratchDir dir;
        write_all(dir.path(), {{"inst.txt", kInstruments}, {"t1.txt", kTrack}, {"o.mus", earlier}});
        const RunResult run = run_bvxc_binary(dir.path(), {"$4000", "o.mus", "inst.txt", "t1.txt"});
        EXPECT_EQ(run.exit_status, 0) << run.err;
        // The same sources give the same 38 bytes whether the address is $4000 or 0, as the
        // progress text in StandardOutputAsAnOutput shows.
        EXPECT_EQ(fs::file_size(dir.path() / "o.mus"), 38U);
        // What it wrote reads as an image itself: the next run replaces it too.
        EXPECT_EQ(run_bvxc_binary(dir.path(), {"$4000", "o.mus", "inst.txt", "t1.txt"}).exit_status,
                  0);
    }
}

// One directory reached by two paths is one directory: by a bind mount, which gives
// both the same device and inode, as by a link.
TEST(FileSafety, OneDirectoryAtTwoPaths) {
    ScratchDir dir;
    write_all(dir.path(), {{"inst.txt", kInstruments}, {"t1.txt", kTrack}});
    fs::create_directory(dir.path() / "A");
    fs::create_directory(dir.path() / "Bm");
    // The link's target is relative to the scratch directory, so L and A are one directory.
    fs::create_directory_symlink("A", dir.path() / "L");
    // Neither A/t.mus nor L/t.mus exists yet, so there is no file to compare. The clash can be
    // found only by seeing that the directories are one and the names equal.
    const std::vector<std::string> through_link = {"--listing", "A/t.mus",  "$4000",
                                                   "L/t.mus",   "inst.txt", "t1.txt"};
    RunResult run = run_bvxc_binary(dir.path(), through_link);
    EXPECT_EQ(run.err, "ERROR- Two outputs name the same file: A/t.mus\n");
    struct BindMount {
        fs::path dir;
        // Members are initialized in the order they are declared, so dir must stay above made: the
        // command here already uses it. Mounting usually needs privileges, and made records
        // whether it worked.
        bool made =
            run_binary("/bin/sh", dir, {"-c", "mount --bind A Bm 2>/dev/null"}).exit_status == 0;
        // The mount object is declared after the ScratchDir and so destroyed before it, on every
        // way out of the test. The directory is therefore unmounted while the ScratchDir still
        // exists.
        ~BindMount() {
            if (made) {
                (void)run_binary("/bin/sh", dir, {"-c", "umount Bm"});
            }
        }
    } mount{dir.path()};
    // The check through the symbolic link has been made by now; a skip gives up just the part
    // about the mount.
    if (!mount.made) {
        GTEST_SKIP() << "this machine does not let the tests bind a directory to another path";
    }
    run = run_bvxc_binary(dir.path(),
                          {"--listing", "A/t.mus", "$4000", "Bm/t.mus", "inst.txt", "t1.txt"});
    EXPECT_EQ(run.err, "ERROR- Two outputs name the same file: A/t.mus\n");
    EXPECT_EQ(run.exit_status, 1);
    // The source lies in A while the output is named through Bm and in capitals, so the same path
    // and the same spelling both fail to match. Directory identity and case folding have to work
    // together to find it.
    write_file(dir.path() / "A" / "t1.txt", kTrack);
    run = run_bvxc_binary(dir.path(), {"$4000", "Bm/T1.TXT", "inst.txt", "A/t1.txt"});
    EXPECT_EQ(run.err, "ERROR- Output file would overwrite a source file: Bm/T1.TXT\n");
    // The source is intact, and none of the refused runs left a t.mus here.
    EXPECT_EQ(files_in(dir.path() / "A"), (Files{{"t1.txt", kTrack}}));
}

// Earlier outputs that a failed run must leave byte for byte.
const Files kEarlierSfx = {{"fx.equ", "earlier equates\n"}, {"fx.sfx", "earlier block"}};
// This has to be a real image. Other contents would be refused as no music image, and the runs
// would stop before they reach the failure under test.
const Files kEarlierMusic = {{"out.mus", earlier_music_image()}};

TEST(FileSafety, AFailedRunChangesNoFile) {
    std::string too_large = "big 1\n{\n";
    // The table must pass 65536 bytes. At two bytes a rest, 32800 lines would come to 65600.
    for (int i = 0; i < 32800; ++i) {
        too_large += "rest 1\n";
    }
    too_large += "}\n";
    // The cases fail at different points: in a source line, for want of any definition, on the
    // size of the table, in a track, and on a call that names nothing.
    const struct {
        std::string what;
        Files files;
        std::vector<std::string> args;
    } cases[] = {
        {"a compile failure", {{"fx.txt", "beep\n"}}, {"0", "fx.txt"}},
        {"no definitions", {{"fx.txt", "; nothing\n"}}, {"0", "fx.txt"}},
        {"a table over 64 KiB", {{"fx.txt", too_large}}, {"0", "fx.txt"}},
        {"a track failure",
         {{"inst.txt", kInstruments}, {"t1.txt", "song 1\n{\nbogus\n}\n"}},
         {"0", "out.mus", "inst.txt", "t1.txt"}},
        {"an unresolved call",
         {{"inst.txt", kInstruments}, {"t1.txt", "song 1\n{\ncall nowhere\n}\n"}},
         {"0", "out.mus", "inst.txt", "t1.txt"}},
    };
    for (const auto& c : cases) {
        ScratchDir dir;
        write_all(dir.path(), c.files);
        // Two arguments are an address and a source, so the outputs at risk are fx.equ and fx.sfx.
        // The longer command lines write out.mus.
        write_all(dir.path(), c.args.size() == 2 ? kEarlierSfx : kEarlierMusic);
        const Files before = files_in(dir.path());
        const RunResult run = run_bvxc_binary(dir.path(), c.args);
        EXPECT_EQ(run.exit_status, 1) << c.what;
        EXPECT_EQ(files_in(dir.path()), before) << c.what;
        EXPECT_FALSE(holds_temporary_file(dir.path())) << c.what;
    }
}

TEST(FileSafety, OutputsThroughLinksAndDevices) {
    ScratchDir dir;
    write_all(dir.path(), {{"fx.txt", kEffect}, {"real.sfx", "earlier"}});
    fs::create_symlink("real.sfx", dir.path() / "fx.sfx");  // the link stays, its target changes
    fs::create_symlink("made.equ", dir.path() / "fx.equ");  // a link to no file yet
    ASSERT_EQ(run_bvxc_binary(dir.path(), {"0", "fx.txt"}).exit_status, 0);
    // Renaming a finished file onto the link's own name would have put a plain file in the link's
    // place. The link has to be followed first and its target replaced.
    EXPECT_TRUE(fs::is_symlink(dir.path() / "fx.sfx"));
    EXPECT_TRUE(fs::is_symlink(dir.path() / "fx.equ"));
    // The earlier text was 7 bytes long, so 18 shows that the compiled effect arrived at the
    // link's target.
    EXPECT_EQ(fs::file_size(dir.path() / "real.sfx"), 18U);
    EXPECT_TRUE(fs::exists(dir.path() / "made.equ"));
    EXPECT_FALSE(holds_temporary_file(dir.path()));

    // A device is written directly and never removed, whether the run succeeds or not.
    ScratchDir music;
    write_all(music.path(), {{"inst.txt", kInstruments}, {"t1.txt", kTrack}});
    fs::create_symlink("/dev/null", music.path() / "out.mus");
    EXPECT_EQ(run_bvxc_binary(music.path(), {"0", "out.mus", "inst.txt", "t1.txt"}).exit_status, 0);
    EXPECT_TRUE(fs::is_symlink(music.path() / "out.mus"));
    // Writes to /dev/full fail as on a full disk. Not every system has the device, hence the
    // check.
    if (fs::exists("/dev/full")) {
        // create_symlink fails if the name is taken, so the first link has to go.
        fs::remove(music.path() / "out.mus");
        fs::create_symlink("/dev/full", music.path() / "out.mus");
        EXPECT_EQ(run_bvxc_binary(music.path(), {"0", "out.mus", "inst.txt", "t1.txt"}).exit_status,
                  1);
        // Cleaning up after the failed write must not remove the link either.
        EXPECT_TRUE(fs::is_symlink(music.path() / "out.mus"));
    }
    EXPECT_FALSE(holds_temporary_file(music.path()));

    // An output with a second hard link becomes a new file; the other name keeps the
    // earlier bytes.
    fs::create_hard_link(dir.path() / "real.sfx", dir.path() / "kept.sfx");
    const std::string earlier = read_file(dir.path() / "real.sfx");
    // The added volume line makes the new block differ from the earlier one. With the same source,
    // a replaced file could not be told from an untouched one.
    write_file(dir.path() / "fx.txt", "beep 1\n{\nvolume 15\nend\n}\n");
    ASSERT_EQ(run_bvxc_binary(dir.path(), {"0", "fx.txt"}).exit_status, 0);
    EXPECT_NE(read_file(dir.path() / "real.sfx"), earlier);
    EXPECT_EQ(read_file(dir.path() / "kept.sfx"), earlier);

    // Two outputs that are one device are no clash.
    const RunResult run = run_bvxc_binary(
        dir.path(), {"--listing", "/dev/null", "--symbols", "/dev/null", "0", "fx.txt"});
    EXPECT_EQ(run.exit_status, 0) << run.err;
}

TEST(FileSafety, AReplacedOutputKeepsItsPermissions) {
    ScratchDir dir;
    write_all(dir.path(), {{"fx.txt", kEffect}, {"fx.sfx", "earlier"}});
    // Mode 0640 differs from what a new file gets under the common umask of 022, which is 0644. An
    // output made as a new file and renamed would therefore show if the old mode were not carried
    // over.
    fs::permissions(dir.path() / "fx.sfx",
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_EQ(run_bvxc_binary(dir.path(), {"0", "fx.txt"}).exit_status, 0);
    EXPECT_EQ(fs::status(dir.path() / "fx.sfx").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // Shows that the file really was replaced; one left alone would keep its permissions as well.
    EXPECT_EQ(fs::file_size(dir.path() / "fx.sfx"), 18U);
}

// A file-size limit makes the write fail: reported, with the earlier outputs intact.
TEST(FileSafety, AFileSizeLimitFailsTheRun) {
    std::string long_effect = "long 1\n{\n";
    // Makes the block large enough to pass the limit set below, while the equates for a single
    // effect stay small.
    for (int i = 0; i < 2000; ++i) {
        long_effect += "rest 1\n";
    }
    long_effect += "}\n";
    ScratchDir dir;
    write_all(dir.path(), {{"fx.txt", long_effect}});
    write_all(dir.path(), kEarlierSfx);
    const Files before = files_in(dir.path());
    // POSIX counts ulimit -f in blocks of 512 bytes, so 2 allows 1024 bytes a file. exec puts the
    // compiler in the shell's place, so the exit status is its own; "$0" is the argument after the
    // script. Passing the limit raises SIGXFSZ, which by default kills the process, so exit status
    // 1 with a message shows that the run outlives the signal.
    const RunResult run = run_binary("/bin/sh", dir.path(),
                                     {"-c", "ulimit -f 2 && exec \"$0\" 0 fx.txt", BVXC_BINARY});
    EXPECT_EQ(run.exit_status, 1) << run.err;
    EXPECT_EQ(run.err, "ERROR- Couldn't write instrument/sfx output file.\n");
    // The earlier equates must survive too, although it is the other output that could not be
    // written.
    EXPECT_EQ(files_in(dir.path()), before);
    EXPECT_FALSE(holds_temporary_file(dir.path()));
}

// Directories the run may not add files to, which only an unprivileged run shows.
TEST(FileSafety, DirectoriesThatAdmitNoNewFile) {
    // As root, the test owns the scratch directories it makes and can start the compiler as
    // another user.
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root, to run as another user than the directory's owner";
    }
    // This is mode 0766, which lets any user write to the file itself. The directory's permissions
    // are a separate matter, and they decide whether a file can be made beside it.
    const fs::perms all_write = fs::perms::owner_all | fs::perms::group_read |
                                fs::perms::group_write | fs::perms::others_read |
                                fs::perms::others_write;
    {
        // No new file, but writable outputs: nothing is written in place, and nothing
        // changes.
        ScratchDir dir;
        write_all(dir.path(), {{"fx.txt", kEffect}});
        write_all(dir.path(), kEarlierSfx);
        fs::permissions(dir.path() / "fx.equ", all_write);
        fs::permissions(dir.path() / "fx.sfx", all_write);
        // The refusal expected below depends on this, so it is tried out first. The skip leaves
        // the whole test, the sticky directory blocks included.
        if (!runs_cannot_create_in(dir.path())) {
            GTEST_SKIP() << "this machine lets the test's runs create files in the directory";
        }
        const Files before = files_in(dir.path());
        const RunResult run = run_bvxc_binary(dir.path(), {"0", "fx.txt"}, {.unprivileged = true});
        EXPECT_EQ(run.exit_status, 1);
        EXPECT_EQ(run.err,
                  "ERROR- Can't make a file beside the output: fx.equ: Permission denied\n"
                  "Error- Couldn't create equate file for sfx.\n"
                  "ERROR- Couldn't make sfx equates file.\n");
        EXPECT_EQ(files_in(dir.path()), before);
        // The one-line record names the output as its file.
        const RunResult gnu =
            run_bvxc_binary(dir.path(), {"--messages=gnu", "0", "fx.txt"}, {.unprivileged = true});
        // The same failure gives three lines in the default form but a single record here.
        EXPECT_EQ(
            gnu.err,
            "fx.equ: error: Can't make a file beside the output: fx.equ: Permission denied\n");
        EXPECT_EQ(files_in(dir.path()), before);
    }
    {
        // In a sticky directory the run may replace its own outputs but not another
        // user's: that the symbols file, the last output, can't be replaced is found
        // before anything is made.
        ScratchDir dir;
        write_all(dir.path(), {{"fx.txt", kEffect}, {"fx.sym", "earlier symbols"}});
        write_all(dir.path(), kEarlierSfx);
        // In a sticky directory everyone may create files, but renaming over or removing a file is
        // left to its owner, the directory's owner and root.
        fs::permissions(dir.path(), fs::perms::all | fs::perms::sticky_bit);
        for (const char* name : {"fx.equ", "fx.sfx"}) {
            // Gives fx.equ and fx.sfx to user 65534 and leaves fx.sym to root. The expected
            // message then names fx.sym, the one output that is still another user's.
            ASSERT_EQ(::chown((dir.path() / name).c_str(), 65534, 65534), 0);
        }
        const Files before = files_in(dir.path());
        const RunResult run =
            run_bvxc_binary(dir.path(), {"-s", "fx.sym", "0", "fx.txt"}, {.unprivileged = true});
        EXPECT_EQ(run.exit_status, 1);
        EXPECT_EQ(run.err,
                  "ERROR- Output file belongs to another user in a sticky directory, not "
                  "replaced: fx.sym\n");
        EXPECT_EQ(files_in(dir.path()), before);
        EXPECT_FALSE(holds_temporary_file(dir.path()));
    }
    {
        // A sticky directory lets the run make its temporary files but not rename them
        // onto outputs of another user: the run stops before it makes any.
        ScratchDir dir;
        write_all(dir.path(), {{"fx.txt", kEffect}});
        write_all(dir.path(), kEarlierSfx);
        fs::permissions(dir.path(), fs::perms::all | fs::perms::sticky_bit);
        // No output changes hands in this block, so the very first one, fx.equ, is already
        // refused.
        const Files before = files_in(dir.path());
        const RunResult run = run_bvxc_binary(dir.path(), {"0", "fx.txt"}, {.unprivileged = true});
        EXPECT_EQ(run.exit_status, 1);
        EXPECT_EQ(run.err,
                  "ERROR- Output file belongs to another user in a sticky directory, not "
                  "replaced: fx.equ\n");
        // The mode line is all that was printed, so the run stopped before it reported any
        // compiled effect.
        EXPECT_EQ(run.out, "Sound Effects Mode...\n");
        EXPECT_EQ(files_in(dir.path()), before);
        EXPECT_FALSE(holds_temporary_file(dir.path()));
    }
}

// A source the system sizes above 64 MiB is refused before any of it is read: this
// one, all NUL bytes, would otherwise fail on its first line.
TEST(FileSafety, ASourceTooLargeIsRefusedAtOnce) {
    ScratchDir dir;
    { std::ofstream big(dir.path() / "big.txt"); }
    // Gives 67108865 bytes, one more than the limit. The file grows by NUL bytes without the test
    // writing them.
    fs::resize_file(dir.path() / "big.txt", std::uintmax_t{64} * 1024 * 1024 + 1);
    const RunResult run = run_bvxc_binary(dir.path(), {"0", "big.txt"});
    EXPECT_EQ(run.err, "Error- Source file larger than 64 MiB: big.txt\n");
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_FALSE(fs::exists(dir.path() / "big.sfx"));
}

TEST(FileSafety, NamesOfAnyLengthTheSystemAccepts) {
    // The files made beside an output have short names: a 255-byte output name works.
    ScratchDir dir;
    // With a four-character extension the names are 255 bytes long, the limit on common Linux file
    // systems. A temporary name built by adding to the output's name would be too long.
    const std::string stem(251, 'n');
    // The outputs exist beforehand, so the runs have to replace files with such names, not just
    // create them.
    write_all(dir.path(), {{stem + ".txt", kEffect},
                           {stem + ".equ", "earlier"},
                           {stem + ".sfx", "earlier"},
                           {"inst.txt", kInstruments},
                           {"t1.txt", kTrack},
                           {stem + ".mus", earlier_music_image()}});
    RunResult run = run_bvxc_binary(dir.path(), {"0", stem + ".txt"});
    EXPECT_EQ(run.exit_status, 0) << run.err;
    EXPECT_EQ(fs::file_size(dir.path() / (stem + ".sfx")), 18U);
    run = run_bvxc_binary(dir.path(), {"0", stem + ".mus", "inst.txt", "t1.txt"});
    EXPECT_EQ(run.exit_status, 0) << run.err;
    // The earlier image is a valid one, so a successful exit alone would not prove that it was
    // replaced.
    EXPECT_NE(read_file(dir.path() / (stem + ".mus")), earlier_music_image());
    EXPECT_FALSE(holds_temporary_file(dir.path()));
}

// Runs that write the same outputs at the same time, in two directories, wait for each
// other: every run succeeds, and the image and the symbols left are those of one run.
TEST(FileSafety, ConcurrentRunsLeaveOneRunsWholeOutput) {
    ScratchDir dir;
    write_all(dir.path(), {{"inst.txt", kInstruments}});
    fs::create_directory(dir.path() / "sub");
    // Holds the image and symbols of each track compiled alone, kept as pairs. These are the
    // states that the concurrent runs may leave behind.
    std::set<std::pair<std::string, std::string>> runs;
    const auto args = [](int i) {
        return std::vector<std::string>{"-s",      "sub/out.sym", "0",
                                        "out.mus", "inst.txt",    "t" + std::to_string(i) + ".txt"};
    };
    for (int i = 0; i < 8; ++i) {
        std::string notes;
        // Track i gets i * 50 + 1 notes of length i + 1: one note for t0, 351 for t7. The images
        // therefore differ in size and content, and a mixture of two runs would match no pair.
        for (int n = 0; n <= i * 50; ++n) {
            notes += "a.4 " + std::to_string(i + 1) + "\n";
        }
        write_file(dir.path() / ("t" + std::to_string(i) + ".txt"),
                   "song 1\n{\nusing lead\n" + notes + "}\n");
        // These runs go one after the other, and each result is read before the next run
        // overwrites it.
        ASSERT_EQ(run_bvxc_binary(dir.path(), args(i)).exit_status, 0);
        runs.emplace(read_file(dir.path() / "out.mus"), read_file(dir.path() / "sub/out.sym"));
    }
    // A race may not show the first time, so the whole batch is repeated.
    for (int round = 0; round < 25; ++round) {
        // Starts twelve compilers in the background, tracks 0 to 3 twice, and waits for them all.
        // A run that fails prints its number to standard error, which the check below expects to
        // be empty.
        const RunResult run = run_binary("/bin/sh", dir.path(),
                                         {"-c",
                                          "for i in 0 1 2 3 4 5 6 7 0 1 2 3; do (\"$0\" -s "
                                          "sub/out.sym 0 out.mus inst.txt t$i.txt "
                                          ">/dev/null || echo \"run $i failed\" >&2) & done; wait",
                                          BVXC_BINARY});
        EXPECT_EQ(run.err, "") << "round " << round;
        // Looking up the two files as a pair catches an image from one run beside the symbols of
        // another, even when each file is whole in itself.
        EXPECT_EQ(
            runs.count({read_file(dir.path() / "out.mus"), read_file(dir.path() / "sub/out.sym")}),
            1U)
            << "round " << round;
        EXPECT_FALSE(holds_temporary_file(dir.path()));
        EXPECT_FALSE(holds_temporary_file(dir.path() / "sub"));
    }
}

TEST(FileSafety, StandardOutputAsAnOutput) {
    ScratchDir dir;
    write_all(dir.path(), {{"inst.txt", kInstruments}, {"t1.txt", kTrack}});
    // A run into an ordinary file supplies the image bytes that the runs to standard output must
    // reproduce.
    ASSERT_EQ(run_bvxc_binary(dir.path(), {"0", "out.mus", "inst.txt", "t1.txt"}).exit_status, 0);
    const std::string image = read_file(dir.path() / "out.mus");
    const std::string progress =
        "Music Mode...\n1 instruments/sfx were found\n"
        "The current instrument/sfx table is: 17 bytes\n"
        "The current music binary size is : 38 bytes\nSaving music binary to : /dev/stdout\n";
    // Through a pipe: the image follows the progress lines printed before it.
    RunResult run =
        run_binary("/bin/sh", dir.path(),
                   {"-c", "\"$0\" 0 /dev/stdout inst.txt t1.txt | cat > piped", BVXC_BINARY});
    EXPECT_EQ(run.exit_status, 0) << run.err;
    // The two kinds of output share one stream, so the progress text has to be flushed before the
    // image is written, or the order would change.
    EXPECT_EQ(read_file(dir.path() / "piped"), progress + image);
    // Appended to a file: what the file held stays before it.
    write_file(dir.path() / "log", "first\n");
    run = run_binary("/bin/sh", dir.path(),
                     {"-c", "exec \"$0\" 0 /dev/stdout inst.txt t1.txt >> log", BVXC_BINARY});
    EXPECT_EQ(run.exit_status, 0) << run.err;
    // Neither replacing nor truncating the file would do here: both would lose the line that was
    // there before.
    EXPECT_EQ(read_file(dir.path() / "log"), "first\n" + progress + image);
    EXPECT_FALSE(holds_temporary_file(dir.path()));
}

// Progress that can't be shown does not fail a build whose outputs are written.
TEST(FileSafety, StandardOutputThatCannotBeWritten) {
    if (!fs::exists("/dev/full")) {
        GTEST_SKIP() << "this machine has no /dev/full to stand for a full disk";
    }
    ScratchDir dir;
    write_all(dir.path(), {{"fx.txt", kEffect}});
    const RunResult run =
        run_binary("/bin/sh", dir.path(), {"-c", "exec \"$0\" 0 fx.txt > /dev/full", BVXC_BINARY});
    // Just the progress text goes to the full device, so the run counts as a success. When the
    // image itself goes there, as in OutputsThroughLinksAndDevices, the run must fail.
    EXPECT_EQ(run.exit_status, 0) << run.err;
    EXPECT_EQ(fs::file_size(dir.path() / "fx.sfx"), 18U);
}

}  // namespace
