// The shipped examples compile cleanly, as the README promises.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "driver/options.h"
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
    EXPECT_EQ(hex_of(read_file(dir_.path() / "tune.mus")),
              hex_of(decode_hex(listed, "tune.mus.hex")))
        << "recompile the example tune into the bvxdis case";
}

// Their names are good in every form of the symbols file: not one warning there either.
TEST_F(ExamplesTest, SymbolsInEveryFormWithoutAWarning) {
    const std::vector<std::string> effects = {"$C000", "effects.txt"};
    const std::vector<std::string> tune = {"$4000",      "tune.mus", "instruments.txt",
                                           "melody.txt", "bass.txt", "harmony.txt",
                                           "drums.txt"};
    for (const SymbolsFormInfo& info : kSymbolsForms) {
        const std::string form(info.name);
        for (const std::vector<std::string>* args : {&effects, &tune}) {
            std::vector<std::string> command = {"-Wall", "--symbols", "out.sym", "--symbols-format",
                                                form};
            command.insert(command.end(), args->begin(), args->end());
            const RunResult run = run_bvxc_binary(dir_.path(), command);
            EXPECT_EQ(run.err, "") << form << " " << args->back();
            EXPECT_EQ(run.exit_status, 0) << form << " " << args->back();
        }
    }
}

// The examples' comments that show bytes ("-> 03 0A FF C0") show what the compiler
// makes of their lines.
TEST_F(ExamplesTest, ByteCommentsShowWhatIsBuilt) {
    ASSERT_EQ(run_bvxc_binary(dir_.path(), {"-l", "fx.lst", "$C000", "effects.txt"}).exit_status,
              0);
    ASSERT_EQ(
        run_bvxc_binary(dir_.path(), {"-l", "tune.lst", "$4000", "tune.mus", "instruments.txt",
                                      "melody.txt", "bass.txt", "harmony.txt", "drums.txt"})
            .exit_status,
        0);
    int shown = 0;
    for (const auto& [source, listing] :
         {std::pair<std::string, std::string>{"effects.txt", "fx.lst"},
          {"instruments.txt", "tune.lst"},
          {"melody.txt", "tune.lst"},
          {"bass.txt", "tune.lst"},
          {"harmony.txt", "tune.lst"},
          {"drums.txt", "tune.lst"}}) {
        const std::map<int, std::string> bytes =
            listed_bytes(read_file(dir_.path() / listing), source);
        const std::vector<std::string> lines = lines_of(read_file(dir_.path() / source));
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (const std::optional<std::string> expected = shown_bytes(lines[i])) {
                const auto found = bytes.find(static_cast<int>(i + 1));
                EXPECT_EQ(found == bytes.end() ? "" : found->second, *expected)
                    << source << ":" << i + 1 << ": " << lines[i];
                ++shown;
            }
        }
    }
    EXPECT_GT(shown, 0);
}

// The README's excerpt of the tune's listing is what the listing holds, line by line
// in order ("..." leaves lines out), for the sources named as the README names them.
TEST_F(ExamplesTest, ReadmeShowsTheTunesListing) {
    ASSERT_EQ(
        run_bvxc_binary(dir_.path(), {"-l", "tune.lst", "$4000", "tune.mus", "instruments.txt",
                                      "melody.txt", "bass.txt", "harmony.txt", "drums.txt"})
            .exit_status,
        0);
    const std::vector<std::string> listing = lines_of(read_file(dir_.path() / "tune.lst"));
    const std::string readme = read_file(BVXC_README);
    const std::size_t start = readme.find("```listing\n");
    ASSERT_NE(start, std::string::npos) << "the README shows no listing";
    const std::size_t end = readme.find("```", start + 3);
    std::size_t at = 0;
    int shown = 0;
    for (std::string line : lines_of(readme.substr(start, end - start))) {
        line = line.substr(std::min(line.find_first_not_of(' '), line.size()));
        if (line.empty() || line == "..." || line.rfind("```", 0) == 0) {
            continue;
        }
        // The README runs from the project root; the test from the examples' own folder.
        for (std::size_t found; (found = line.find("examples/")) != std::string::npos;) {
            line.erase(found, 9);
        }
        while (at < listing.size() && listing[at] != line) {
            ++at;
        }
        ASSERT_LT(at, listing.size()) << "the listing does not hold, in this order: " << line;
        ++shown;
    }
    EXPECT_GT(shown, 0);
}

// Each example begins with the line that tells an editor its kind: the Makefile's
// track sources as tracks, the others as instruments.
TEST_F(ExamplesTest, SourcesBeginWithTheirEditorMarker) {
    const std::string makefile = read_file(dir_.path() / "Makefile");
    const std::size_t tracks_at = makefile.find("\nTRACKS = ");
    ASSERT_NE(tracks_at, std::string::npos);
    const std::string tracks =
        " " + makefile.substr(tracks_at + 10, makefile.find('\n', tracks_at + 1) - tracks_at - 10) +
        " ";
    int sources = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir_.path())) {
        if (entry.path().extension() != ".txt") {
            continue;
        }
        const std::string name = entry.path().filename().string();
        const bool track = tracks.find(" " + name + " ") != std::string::npos;
        const std::string first = lines_of(read_file(entry.path())).at(0);
        EXPECT_EQ(first.rfind(track ? "; bvxc tracks" : "; bvxc instruments", 0), 0U)
            << name << ": " << first;
        ++sources;
    }
    EXPECT_GT(sources, 0);
}

// Each command of the manual page's EXAMPLES runs as written on the shipped examples.
TEST_F(ExamplesTest, ManualPageExamplesRun) {
    const std::string page = read_file(BVXC_DOCS_DIR "/bvxc.1");
    const std::size_t start = page.find(".SH EXAMPLES\n.nf\n");
    ASSERT_NE(start, std::string::npos);
    const std::size_t end = page.find(".fi\n", start);
    std::string text = page.substr(start, end - start);
    // The page's escapes, and its lines continued with a backslash.
    for (const auto& [escaped, plain] : {std::pair{"\\e\n", " "}, std::pair{"\\-", "-"}}) {
        for (std::size_t at; (at = text.find(escaped)) != std::string::npos;) {
            text.replace(at, std::string_view(escaped).size(), plain);
        }
    }
    int run = 0;
    for (const std::string& line : lines_of(text)) {
        if (!line.starts_with("bvxc ")) {
            continue;
        }
        const std::string command =
            "cd '" + dir_.path().string() + "' && '" BVXC_BINARY "'" + line.substr(4);
        EXPECT_EQ(std::system((command + " >/dev/null 2>&1").c_str()), 0) << line;
        ++run;
    }
    EXPECT_GT(run, 0);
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
    const std::string preview = "make -s -C '" + dir_.path().string() +
                                "' BVXC='" BVXC_BINARY "' BVXPLAY='" BVXPLAY_BINARY
                                "' preview >/dev/null 2>&1";
    ASSERT_EQ(std::system(preview.c_str()), 0);
    for (const std::string name : {"tune.wav", "tune.mid"}) {
        EXPECT_TRUE(fs::exists(dir_.path() / name)) << name;
    }

    ASSERT_EQ(std::system(("make -s -C '" + dir_.path().string() + "' clean").c_str()), 0);
    write_file(dir_.path() / "effects.txt", "broken\n");
    EXPECT_NE(std::system(make.c_str()), 0);
    EXPECT_FALSE(fs::exists(dir_.path() / "effects.sfx"));
    EXPECT_FALSE(fs::exists(dir_.path() / "tune.mus"));
}

// By default the Makefile asks for every warning, as one-line records that editors
// read; BVXCFLAGS set on make's command line replace the default.
TEST_F(ExamplesTest, MakefileWritesRecordsEditorsRead) {
    if (std::system("make --version >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "make is not installed";
    }
    const fs::path err = dir_.path() / "make.err";
    const auto make = [&](const std::string& flags) {
        const std::string command = "make -s -C '" + dir_.path().string() +
                                    "' BVXC='" BVXC_BINARY "' " + flags +
                                    " effects.sfx >/dev/null 2>'" + err.string() + "'";
        return std::system(command.c_str());
    };
    const auto lines = [&] { return lines_of(read_file(err)); };
    // Each run is made to build effects.sfx anew: a rewritten source may share the
    // output's time stamp.
    write_file(dir_.path() / "effects.txt", "fx 1\n{\nloop 300\nendloop\nend\n}\n");
    ASSERT_EQ(make(""), 0);
    ASSERT_EQ(lines().size(), 1U) << read_file(err);
    EXPECT_EQ(lines()[0].rfind("effects.txt:3:", 0), 0U) << lines()[0];
    EXPECT_NE(lines()[0].find(": warning: "), std::string::npos) << lines()[0];
    EXPECT_TRUE(lines()[0].ends_with("[-Wtruncation]")) << lines()[0];

    fs::remove(dir_.path() / "effects.sfx");
    ASSERT_EQ(make("BVXCFLAGS="), 0);
    EXPECT_EQ(read_file(err), "");

    fs::remove(dir_.path() / "effects.sfx");
    write_file(dir_.path() / "effects.txt", "broken\n");
    EXPECT_NE(make(""), 0);
    ASSERT_FALSE(lines().empty());
    EXPECT_EQ(lines()[0].rfind("effects.txt:1", 0), 0U) << lines()[0];
    EXPECT_NE(lines()[0].find(": error: "), std::string::npos) << lines()[0];
}

}  // namespace
