// Walks the case folders under tests/cases/PROGRAM/NAME, where PROGRAM is bvxc,
// bvxdis, bvxmidi or bvxplay. Each folder holds the inputs of one run (an input
// NAME.hex is written as the bytes it lists, under NAME), `args` (one argument per
// line), the expected `stdout`, `stderr` and `exit` (empty, empty and 0 when absent),
// and under `expected/` every file the run must leave behind: compared byte for byte,
// or, for NAME.hex, against the bytes it lists. A .hex file lists two-digit
// hexadecimal bytes separated by blanks; `#` starts a comment. A run may create no
// file that is not expected. The folders under tests/warnings/ hold the same for the
// five runs of one warning.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>

#include "report/messages.h"
#include "tests/support.h"

namespace fs = std::filesystem;

namespace {

// What a case folder holds besides its inputs; a warning's folder has one standard
// error a run.
const std::set<std::string> kCaseFiles = {"args",       "stdout",      "stderr",
                                          "exit",       "expected",    "stderr-standard",
                                          "stderr-gnu", "stderr-json", "stderr-wno"};

// "PROGRAM/NAME", one per case folder.
std::vector<std::string> case_names() {
    std::vector<std::string> names;
    for (const std::string program : {"bvxc", "bvxdis", "bvxmidi", "bvxplay"}) {
        const fs::path dir = fs::path(BVXC_CASES_DIR) / program;
        if (!fs::is_directory(dir)) {
            continue;
        }
        for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
            if (entry.is_directory()) {
                names.push_back(program + "/" + entry.path().filename().string());
            }
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> read_args(const fs::path& file) {
    std::vector<std::string> args;
    std::istringstream lines(read_file(file));
    for (std::string line; std::getline(lines, line);) {
        args.push_back(line);
    }
    return args;
}

std::string optional_text(const fs::path& file, const std::string& fallback) {
    return fs::exists(file) ? read_file(file) : fallback;
}

// Copies the case's inputs into `dir`, writing NAME.hex as NAME; gives the names written.
std::set<std::string> place_inputs(const fs::path& case_dir, const fs::path& dir) {
    std::set<std::string> inputs;
    for (const fs::directory_entry& entry : fs::directory_iterator(case_dir)) {
        const std::string name = entry.path().filename().string();
        if (kCaseFiles.count(name) != 0) {
            continue;
        }
        if (entry.path().extension() == ".hex") {
            const std::string stem = entry.path().stem().string();
            write_file(dir / stem, decode_hex(read_file(entry.path()), name));
            inputs.insert(stem);
        } else {
            fs::copy(entry.path(), dir / name, fs::copy_options::recursive);
            inputs.insert(name);
        }
    }
    return inputs;
}

// Compares the files a run left in `dir` with the case's `expected/` folder: each
// expected file byte for byte, and no file that is neither expected nor an input.
void expect_outputs(const fs::path& case_dir, const fs::path& dir,
                    const std::set<std::string>& inputs) {
    std::set<std::string> expected;
    if (fs::exists(case_dir / "expected")) {
        for (const fs::directory_entry& entry : fs::directory_iterator(case_dir / "expected")) {
            std::string name = entry.path().filename().string();
            std::string want = read_file(entry.path());
            if (entry.path().extension() == ".hex") {
                want = decode_hex(want, name);
                name = entry.path().stem().string();
            }
            expected.insert(name);
            ASSERT_TRUE(fs::exists(dir / name)) << name << " was not written";
            EXPECT_EQ(hex_of(read_file(dir / name)), hex_of(want)) << name;
        }
    }
    for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(inputs.count(name) != 0 || expected.count(name) != 0)
            << "unexpected output " << name;
    }
}

class GoldenCase : public testing::TestWithParam<std::string> {};

TEST_P(GoldenCase, MatchesExpectedOutput) {
    const fs::path case_dir = fs::path(BVXC_CASES_DIR) / GetParam();
    const std::string program = GetParam().substr(0, GetParam().find('/'));
    ScratchDir scratch;
    const std::set<std::string> inputs = place_inputs(case_dir, scratch.path());

    const std::string binary = program == "bvxdis"    ? BVXDIS_BINARY
                               : program == "bvxmidi" ? BVXMIDI_BINARY
                               : program == "bvxplay" ? BVXPLAY_BINARY
                                                      : BVXC_BINARY;
    const RunResult run = run_binary(binary, scratch.path(), read_args(case_dir / "args"));
    EXPECT_EQ(run.out, optional_text(case_dir / "stdout", ""));
    EXPECT_EQ(run.err, optional_text(case_dir / "stderr", ""));
    ASSERT_TRUE(run.exit_status.has_value()) << "crashed or hung";
    EXPECT_EQ(std::to_string(*run.exit_status) + "\n", optional_text(case_dir / "exit", "0\n"));
    expect_outputs(case_dir, scratch.path(), inputs);
}

// The one-line forms go on after an error, reading some lines twice or later than the
// standard form: a build that succeeds quietly in the standard form must make the same
// progress lines and the same bytes in them.
TEST_P(GoldenCase, SucceedsAlikeInTheOneLineForms) {
    const fs::path case_dir = fs::path(BVXC_CASES_DIR) / GetParam();
    const std::vector<std::string> args = read_args(case_dir / "args");
    const bool quiet_success = optional_text(case_dir / "exit", "0\n") == "0\n" &&
                               optional_text(case_dir / "stderr", "").empty();
    if (GetParam().rfind("bvxc/", 0) != 0 || !quiet_success ||
        std::any_of(args.begin(), args.end(),
                    [](const std::string& arg) { return arg.rfind("--messages", 0) == 0; })) {
        GTEST_SKIP() << "not a quiet build in the standard form";
    }
    std::vector<std::string> gnu_args = {"--messages=gnu"};
    gnu_args.insert(gnu_args.end(), args.begin(), args.end());
    ScratchDir scratch;
    const std::set<std::string> inputs = place_inputs(case_dir, scratch.path());
    const RunResult run = run_binary(BVXC_BINARY, scratch.path(), gnu_args);
    EXPECT_EQ(run.out, optional_text(case_dir / "stdout", ""));
    EXPECT_EQ(run.err, "");
    ASSERT_TRUE(run.exit_status.has_value()) << "crashed or hung";
    EXPECT_EQ(*run.exit_status, 0);
    expect_outputs(case_dir, scratch.path(), inputs);
}

// A test name made of the case's name.
std::string test_name(const testing::TestParamInfo<std::string>& info) {
    std::string name = info.param;
    std::replace_if(
        name.begin(), name.end(),
        [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
    return name;
}

INSTANTIATE_TEST_SUITE_P(Cases, GoldenCase, testing::ValuesIn(case_names()), test_name);

// The warnings' folders (see tests/warnings/README.md): each warning of bvxc runs
// without options, turned on in the three forms, and turned off after -Wall.
std::vector<std::string> warning_names() {
    std::vector<std::string> names;
    for (const auto& [warning, name] : kWarningNames) {
        names.emplace_back(name);
    }
    return names;
}

class WarningCase : public testing::TestWithParam<std::string> {};

TEST_P(WarningCase, EachInTheThreeFormsAndOffByDefault) {
    const std::string name = GetParam();
    const fs::path case_dir = fs::path(BVXC_WARNINGS_DIR) / name;
    ASSERT_TRUE(fs::is_directory(case_dir)) << "no folder for warning " << name;
    const std::vector<std::string> args = read_args(case_dir / "args");
    const struct {
        std::vector<std::string> options;
        std::string err;
    } runs[] = {
        {{}, ""},
        {{"-W" + name}, read_file(case_dir / "stderr-standard")},
        {{"-Wall", "--messages=gnu"}, read_file(case_dir / "stderr-gnu")},
        {{"--messages", "json", "-W" + name}, read_file(case_dir / "stderr-json")},
        {{"-Wall", "-Wno-" + name}, optional_text(case_dir / "stderr-wno", "")},
    };
    for (const auto& run : runs) {
        std::vector<std::string> command = run.options;
        command.insert(command.end(), args.begin(), args.end());
        SCOPED_TRACE(testing::PrintToString(command));
        ScratchDir scratch;
        const std::set<std::string> inputs = place_inputs(case_dir, scratch.path());
        const RunResult result = run_binary(BVXC_BINARY, scratch.path(), command);
        EXPECT_EQ(result.out, read_file(case_dir / "stdout"));
        EXPECT_EQ(result.err, run.err);
        ASSERT_TRUE(result.exit_status.has_value()) << "crashed or hung";
        EXPECT_EQ(*result.exit_status, 0);
        expect_outputs(case_dir, scratch.path(), inputs);
    }
    // The standard form names the warning it shows.
    EXPECT_NE(runs[1].err.find("[-W" + name + "]\n"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Warnings, WarningCase, testing::ValuesIn(warning_names()), test_name);

// Every folder is a warning's: a folder whose warning went or was renamed fails.
TEST(WarningCases, EachFolderNamesAWarning) {
    for (const fs::directory_entry& entry : fs::directory_iterator(BVXC_WARNINGS_DIR)) {
        if (entry.is_directory()) {
            EXPECT_TRUE(find_warning(entry.path().filename().string()).has_value()) << entry.path();
        }
    }
}

}  // namespace
