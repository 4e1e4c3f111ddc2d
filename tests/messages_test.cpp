// Warnings and the one-line message forms, end to end: -Werror, and the records of
// failures, every JSON one checked as JSON. Each warning's own runs are its folder
// under tests/warnings/.
#include "report/messages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "report/utf8.h"
#include "tests/support.h"

namespace fs = std::filesystem;

namespace {

// The sources of one run: sfx mode when `track` is empty, music mode otherwise.
struct Sources {
    std::string base;
    std::string instruments;
    std::string track;
};

RunResult compile(const fs::path& dir, std::vector<std::string> options, const Sources& sources) {
    if (sources.track.empty()) {
        write_file(dir / "fx.txt", sources.instruments);
        options.insert(options.end(), {sources.base, "fx.txt"});
    } else {
        write_file(dir / "inst.txt", sources.instruments);
        write_file(dir / "trk.txt", sources.track);
        options.insert(options.end(), {sources.base, "tune.mus", "inst.txt", "trk.txt"});
    }
    return run_bvxc_binary(dir, options);
}

// Every file of a directory with its bytes.
std::map<std::string, std::string> files_in(const fs::path& dir) {
    std::map<std::string, std::string> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
        files[entry.path().filename().string()] = read_file(entry.path());
    }
    return files;
}

const std::string kLead = "lead\n{\n}\n";

// A warning's folder: its sources, and what standard error shows in each form
// (tests/warnings/README.md).
fs::path warning_case(std::string_view name) {
    return fs::path(BVXC_WARNINGS_DIR) / name;
}

const fs::path kCases = fs::path(BVXC_CASES_DIR) / "bvxc";

TEST(Warnings, WerrorFailsTheRunAndReplacesNoOutput) {
    const fs::path truncation = warning_case("truncation");
    const Sources sources = {"0", read_file(truncation / "fx.txt"), ""};
    ScratchDir dir;
    write_file(dir.path() / "fx.sfx", "old sfx");
    write_file(dir.path() / "fx.equ", "old equ");
    const RunResult run = compile(dir.path(), {"-Werror", "-Wtruncation", "-l", "fx.lst"}, sources);
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(run.err,
              read_file(truncation / "stderr-standard") + "ERROR- Warnings treated as errors.\n");
    const std::map<std::string, std::string> expected = {
        {"fx.txt", "fx 300\n{\n}\n"}, {"fx.sfx", "old sfx"}, {"fx.equ", "old equ"}};
    EXPECT_EQ(files_in(dir.path()), expected);
    // Without a warning that is on, -Werror changes nothing.
    ScratchDir quiet;
    EXPECT_EQ(compile(quiet.path(), {"-Werror"}, sources).exit_status, 0);
}

// A minimal reader of the one kind of JSON a record is: an object of string, number
// and null values. Gives the keys, or none when the text is no such object.
class JsonObjectReader {
  public:
    explicit JsonObjectReader(const std::string& text) : text_(text) {}

    std::optional<std::set<std::string>> keys() {
        std::set<std::string> keys;
        if (!take('{')) {
            return std::nullopt;
        }
        do {
            std::string key;
            if (!string(key) || !take(':') || !value() || !keys.insert(key).second) {
                return std::nullopt;
            }
        } while (take(','));
        if (!take('}') || at_ != text_.size()) {
            return std::nullopt;
        }
        return keys;
    }

  private:
    bool take(char c) {
        if (at_ < text_.size() && text_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }

    bool value() {
        std::string ignored;
        if (text_.compare(at_, 4, "null") == 0) {
            at_ += 4;
            return true;
        }
        if (at_ < text_.size() && text_[at_] == '"') {
            return string(ignored);
        }
        const std::size_t start = at_;
        take('-');
        while (at_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[at_])) != 0) {
            ++at_;
        }
        return at_ > start && text_[at_ - 1] != '-';
    }

    // A string with its escapes; raw control characters and bytes that are not
    // UTF-8 make it invalid.
    bool string(std::string& out) {
        if (!take('"')) {
            return false;
        }
        while (at_ < text_.size()) {
            const auto c = static_cast<unsigned char>(text_[at_]);
            if (c == '"') {
                ++at_;
                return true;
            }
            if (c < 0x20) {
                return false;
            }
            if (c == '\\') {
                if (++at_ >= text_.size()) {
                    return false;
                }
                const char e = text_[at_++];
                if (e == 'u') {
                    if (at_ + 4 > text_.size()) {
                        return false;
                    }
                    for (int i = 0; i < 4; ++i) {
                        if (std::isxdigit(static_cast<unsigned char>(text_[at_++])) == 0) {
                            return false;
                        }
                    }
                } else if (std::string("\"\\/bfnrt").find(e) == std::string::npos) {
                    return false;
                }
                out += '?';
                continue;
            }
            std::size_t size = c < 0x80                 ? 1
                               : c >= 0xC2 && c <= 0xDF ? 2
                               : c >= 0xE0 && c <= 0xEF ? 3
                               : c >= 0xF0 && c <= 0xF4 ? 4
                                                        : 0;
            if (size == 0 || at_ + size > text_.size()) {
                return false;
            }
            for (std::size_t i = 1; i < size; ++i) {
                if ((static_cast<unsigned char>(text_[at_ + i]) & 0xC0) != 0x80) {
                    return false;
                }
            }
            out.append(text_, at_, size);
            at_ += size;
        }
        return false;
    }

    const std::string& text_;
    std::size_t at_ = 0;
};

void expect_json_records(const std::string& err, const std::string& what) {
    const std::set<std::string> kKeys = {"file", "line", "column", "severity",
                                         "name", "text", "hint"};
    const std::vector<std::string> lines = lines_of(err);
    EXPECT_FALSE(lines.empty()) << what;
    for (const std::string& line : lines) {
        EXPECT_EQ(JsonObjectReader(line).keys(), kKeys) << what << ": " << line;
    }
}

TEST(MessageForms, EveryJsonRecordOfTheWarningsIsJson) {
    for (const auto& [warning, name] : kWarningNames) {
        const fs::path dir = warning_case(name);
        expect_json_records(read_file(dir / "stderr-json"), dir.string());
    }
}

// The message form a case folder's command line asks for: the last --messages given.
std::string form_of_case(const fs::path& dir) {
    const std::vector<std::string> args = lines_of(read_file(dir / "args"));
    std::string form = "standard";
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i].rfind("--messages=", 0) == 0) {
            form = args[i].substr(std::string("--messages=").size());
        } else if (args[i] == "--messages" && i + 1 < args.size()) {
            form = args[++i];
        }
    }
    return form;
}

// Every record that a JSON case folder expects is one JSON object with exactly the
// seven keys, whatever the message: with a place, a column, a hint or none.
TEST(MessageForms, EveryJsonRecordOfEveryCaseIsJson) {
    bool any = false;
    for (const fs::directory_entry& entry : fs::directory_iterator(kCases)) {
        const fs::path& dir = entry.path();
        if (!fs::exists(dir / "args") || !fs::exists(dir / "stderr") ||
            form_of_case(dir) != "json") {
            continue;
        }
        expect_json_records(read_file(dir / "stderr"), dir.string());
        any = true;
    }
    EXPECT_TRUE(any) << "no case folder runs the json form";
}

// Failures as one record each: the first message, with the place of the line being
// handled, and a hint where there is one.
TEST(MessageForms, AFailureIsOneRecord) {
    const std::string lead = kLead;
    const struct {
        std::vector<std::string> args;  // before the sources' own arguments, or all of them
        Sources sources;
        std::string gnu;
    } cases[] = {
        {{"$8000"},
         {},
         "bvxc: error: Wrong number of arguments: 1 given, 2 (effects) or 4 to 7 (music) "
         "wanted. Usage: bvxc $dest_addr sfx_file.txt | bvxc $dest_addr "
         "outfile.mus inst_file.txt trk_1.txt [trk_2.txt] [trk_3.txt] [trk_4.txt]\n"},
        {{"$C000", "fx.txt", "-Wall"},
         {},
         "bvxc: error: Option after the base address: -Wall: options go before it. Usage: "
         "bvxc $dest_addr sfx_file.txt | bvxc $dest_addr "
         "outfile.mus inst_file.txt trk_1.txt [trk_2.txt] [trk_3.txt] [trk_4.txt]\n"},
        {{"-Wal", "0", "fx.txt"},
         {},
         "bvxc: error: Unknown option: -Wal (did you mean '-Wall'?)\n"},
        {{"--listng", "x.lst", "0", "fx.txt"},
         {},
         "bvxc: error: Unknown option: --listng (did you mean '--listing'?)\n"},
        {{"-Wfoo", "0", "fx.txt"},
         {},
         "bvxc: error: Unknown option: -Wfoo (did you mean '-Wloop'?)\n"},
        {{"$10000", "fx.txt"},
         {},
         "bvxc: error: Invalid Base Address: '$10000' (an address is a number from 0 to $FFFF, "
         "such as $C000)\n"},
        {{"0", "none.txt"},
         {},
         "none.txt: error: can't open the source file: No such file or directory\n"},
        {{},
         {"0", "fx\n{\n}\n", ""},
         "fx.txt:1:1: error: Unable to parse instrument/sfx header: 'fx' needs a decimal "
         "priority after it\n"},
        {{},
         {"0", "fx 1\n{\nvolum 3\n}\n", ""},
         "fx.txt:3:1: error: Invalid command 'volum' (did you mean 'volume'?)\n"},
        {{},
         {"0", "fx 1\n{\nrest 256\n}\n", ""},
         "fx.txt:3:6: error: Operand out of range: 256 (rest takes 0 to 255)\n"},
        {{},
         {"0", "; nothing\n", ""},
         "fx.txt: error: No instruments/sfx found in source: a definition is a name line, then "
         "'{' and '}'\n"},
        {{},
         {"$4000", lead, "song 1\n{\nusing laed\n}\n"},
         "trk.txt:3:7: error: Instrument not defined : laed (did you mean 'lead'?)\n"},
        {{},
         {"$4000", lead, "song 1\n{\nusing lead\nretrun\n}\n"},
         "trk.txt:4:1: error: 'retrun' is neither a note nor a track command (did you mean "
         "'return'?)\n"},
        {{},
         {"$4000", lead, "song 1\n{\nusing lead\nh.4 2\n}\n"},
         "trk.txt:4:1: error: 'h.4' is neither a note nor a track command (a note is a letter "
         "a-g, then '.', 's' (sharp) "
         "or 'b' (flat), then the octave: c.4, cs4, db3)\n"},
        {{},
         {"$4000", lead, "song 1\n{\ncall hok\n}\nhook\n{\nreturn\n}\n"},
         "trk.txt:3:6: error: Unable to resolve label 'hok' (did you mean 'hook'?)\n"},
        // A word with control characters and bytes that are not UTF-8 stays one line.
        {{},
         {"0", "fx 1\n{\nw\x01\xff\n}\n", ""},
         "fx.txt:3:1: error: Invalid command 'w?\xff' (did you mean 'w'?)\n"},
    };
    for (const auto& c : cases) {
        for (const std::string form : {"gnu", "json"}) {
            ScratchDir dir;
            std::vector<std::string> options = {"--messages=" + form};
            options.insert(options.end(), c.args.begin(), c.args.end());
            const RunResult run = c.sources.base.empty() ? run_bvxc_binary(dir.path(), options)
                                                         : compile(dir.path(), options, c.sources);
            EXPECT_EQ(run.exit_status, 1) << c.gnu;
            if (form == "gnu") {
                EXPECT_EQ(run.err, c.gnu);
            } else {
                EXPECT_EQ(lines_of(run.err).size(), 1U) << c.gnu;
                expect_json_records(run.err, c.gnu);
            }
        }
    }
}

// Control characters of a word or a file name show as '?' in the standard and gnu
// forms, so that a source can't drive the terminal; JSON writes its escapes (and DEL
// as it is, which JSON allows).
TEST(MessageForms, ControlCharactersOfNamesAndWords) {
    const std::string esc = "\x1b]0;pwn\x07";  // would set the terminal's title
    const struct {
        std::string file;  // the sfx source, written unless `text` is empty
        std::string text;
        std::vector<std::string> options;
        std::string standard;
        std::string gnu;
        std::string json_text;  // the JSON record's file and text
    } cases[] = {
        {"fx.txt",
         "fx 1\n{\n" + esc + "\n}\n",
         {},
         "Error- Invalid command '?]0;pwn?' in : fx.txt,3\n"
         "Error- Unexpected end of instrument in : fx.txt,3\n",
         "fx.txt:3:1: error: Invalid command '?]0;pwn?'\n",
         R"("file":"fx.txt","line":3,"column":1,"severity":"error","name":null,)"
         R"("text":"Invalid command '\u001b]0;pwn\u0007'")"},
        {"fx.txt",
         "fx 12" + esc + "\n{\n}\n",
         {"-Wtrailing"},
         "Warning- Characters '?]0;pwn?' after the number in '12?]0;pwn?' are ignored in : "
         "fx.txt,1 [-Wtrailing]\n",
         "fx.txt:1:4: warning: Characters '?]0;pwn?' after the number in '12?]0;pwn?' are "
         "ignored [-Wtrailing]\n",
         R"("file":"fx.txt","line":1,"column":4,"severity":"warning","name":"trailing",)"
         R"("text":"Characters '\u001b]0;pwn\u0007' after the number in '12\u001b]0;pwn\u0007' )"
         R"(are ignored")"},
        {"fx.txt",
         "fx 1\n{\nx\xc2\x85y\x9bz\xc3\xa9\n}\n",  // C1 controls as UTF-8 and as a byte
         {},
         "Error- Invalid command 'x?y?z\xc3\xa9' in : fx.txt,3\n"
         "Error- Unexpected end of instrument in : fx.txt,3\n",
         "fx.txt:3:1: error: Invalid command 'x?y?z\xc3\xa9'\n",
         R"("file":"fx.txt","line":3,"column":1,"severity":"error","name":null,)"
         "\"text\":\"Invalid command 'x\\u0085y\\u009bz\xc3\xa9'\""},
        {"f\tx\x7f.txt",
         "fx\n{\n}\n",
         {},
         "Error- Unable to parse instrument/sfx header in :  f?x?.txt,1\n",
         "f?x?.txt:1:1: error: Unable to parse instrument/sfx header: 'fx' needs a decimal "
         "priority after it\n",
         "\"file\":\"f\\tx\x7f.txt\",\"line\":1,\"column\":1,\"severity\":\"error\",\"name\":null,"
         R"("text":"Unable to parse instrument/sfx header: 'fx' needs a decimal priority after it")"},
        {"no" + esc + ".txt",
         "",
         {},
         "ERROR- Can't Open Source File:  no?]0;pwn?.txt\n",
         "no?]0;pwn?.txt: error: can't open the source file: No such file or directory\n",
         R"("file":"no\u001b]0;pwn\u0007.txt","line":null,"column":null,"severity":"error","name":null,)"
         R"("text":"can't open the source file: No such file or directory")"},
    };
    for (const auto& c : cases) {
        const std::map<std::string, std::string> expected = {
            {"standard", c.standard},
            {"gnu", c.gnu},
            {"json", "{" + c.json_text + ",\"hint\":null}\n"}};
        for (const auto& [form, err] : expected) {
            ScratchDir dir;
            if (!c.text.empty()) {
                write_file(dir.path() / c.file, c.text);
            }
            std::vector<std::string> args = c.options;
            args.insert(args.end(), {"--messages=" + form, "0", c.file});
            EXPECT_EQ(run_bvxc_binary(dir.path(), args).err, err) << form << ": " << c.gnu;
        }
    }
}

// What a message, a record or a listing shows of a text: every control character as
// one '?', a C1 control whether UTF-8 spells it or a lone byte does.
TEST(MessageForms, PrintableText) {
    const struct {
        std::string text;
        bool keep_tabs;
        std::string shown;
    } cases[] = {
        {"plain text", false, "plain text"},
        {"a\tb\nc\x7f", false, "a?b?c?"},
        {"a\tb", true, "a\tb"},
        {"\xc2\x80\xc2\x9f\xc2\xa0", false, "??\xc2\xa0"},  // U+0080, U+009F, U+00A0
        {"\x85\x9f\xa0\xe9", false, "??\xa0\xe9"},          // Latin-1 bytes
        {"\xc2", false, "\xc2"},                            // cut short: kept
        {"\xc3\xa9\xe2\x82\xac", false, "\xc3\xa9\xe2\x82\xac"},
    };
    for (const auto& c : cases) {
        std::string shown = "> ";
        append_printable(shown, c.text, c.keep_tabs);
        EXPECT_EQ(shown, "> " + c.shown) << hex_of(c.text);
    }
}

// Both streams into one pipe: each message comes after the progress lines printed
// before it, in every form.
TEST(MessageOrder, BothStreamsInOnePipeKeepTheirOrder) {
    ScratchDir dir;
    write_file(dir.path() / "inst.txt", kLead);
    write_file(dir.path() / "t1.txt", "song 1\n{\ncall nowhere\n}\n");
    const std::string progress =
        "Music Mode...\n1 instruments/sfx were found\n"
        "The current instrument/sfx table is: 16 bytes\n";
    const struct {
        std::string form;
        std::string error;
    } cases[] = {
        {"standard",
         "Error- Unable to resolve label 'nowhere' in : 3\n"
         "ERROR- Couldn't generate music binary block.\n"},
        {"gnu", "t1.txt:3:6: error: Unable to resolve label 'nowhere'\n"},
    };
    for (const auto& c : cases) {
        const RunResult run = run_binary(
            "/bin/sh", dir.path(),
            {"-c", "\"$0\" --messages=" + c.form + " 0 out.mus inst.txt t1.txt 2>&1 | cat",
             BVXC_BINARY});
        EXPECT_EQ(run.out, progress + c.error) << c.form;
    }
}

}  // namespace

namespace {

// What a reporter writes into memory, as an editor's tool that reads its records would.
std::string records_of(const Message* stop_note, std::size_t max_errors, std::size_t failures) {
    char* buffer = nullptr;
    std::size_t size = 0;
    std::FILE* err = open_memstream(&buffer, &size);
    {
        Reporter reporter(err, err, "prog", stop_note);
        reporter.set_form(MessageForm::gnu);
        reporter.set_max_errors(max_errors);
        for (std::size_t i = 1; i <= failures; ++i) {
            reporter.report({"a.txt", static_cast<int64_t>(i), 3}, msg::garbage_on_line, {"x"});
            reporter.report({"a.txt", static_cast<int64_t>(i), 3}, msg::unexpected_end_of_block,
                            {"b"});
            if (!reporter.go_on()) {
                break;
            }
        }
        reporter.flush();
    }
    std::fclose(err);
    std::string text(buffer, size);
    std::free(buffer);
    return text;
}

}  // namespace

// Each failure is the one record of its first message at the place given; the limit ends
// the run with the stop note of the reporter's own program, and a reporter without one
// stops at the first failure.
TEST(Reporter, GoesOnUpToTheLimitAndEndsWithItsProgramsNote) {
    const Message note{.text = "ended after {} errors"};
    EXPECT_EQ(records_of(&note, 2, 5),
              "a.txt:1:3: error: Garbage on line: 'x'\n"
              "a.txt:2:3: error: Garbage on line: 'x'\n"
              "prog: note: ended after 2 errors\n");
    EXPECT_EQ(records_of(&note, 0, 3),
              "a.txt:1:3: error: Garbage on line: 'x'\n"
              "a.txt:2:3: error: Garbage on line: 'x'\n"
              "a.txt:3:3: error: Garbage on line: 'x'\n");
    EXPECT_EQ(records_of(nullptr, 2, 5), "a.txt:1:3: error: Garbage on line: 'x'\n");
}
