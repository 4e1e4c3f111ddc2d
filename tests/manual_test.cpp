// The manual holds to the compiler. Every source in it compiles: code blocks tagged
// `sfx` alone in sfx mode (base address $8000), blocks tagged `track` in music mode
// (base $4000) with the `instruments` block before them. A source line whose comment
// shows bytes ("; -> 03 0F 2C 00") produces exactly those bytes. A source followed by
// a block tagged `warnings` gives exactly those warnings with the warning of its
// section ("### -WNAME") turned on; one followed by a block tagged `equates` writes
// exactly that equates file. A block tagged `console` holds runs ("$ bvxc ARGS") of the
// section's last `sfx` block as fx.txt and last `track` block as trk.txt, each followed
// by exactly what the run prints on standard error.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <sstream>

#include "tests/support.h"

namespace {

struct CodeBlock {
    std::string tag;
    std::string text;
    int line = 0;
    std::string section;      // the heading of the "###" section it stands in
    std::string instruments;  // the last `instruments` block before it
};

std::vector<CodeBlock> code_blocks(const std::string& markdown) {
    std::vector<CodeBlock> blocks;
    std::istringstream lines(markdown);
    bool inside = false;
    int number = 0;
    std::string section;
    std::string instruments;
    for (std::string line; std::getline(lines, line);) {
        ++number;
        if (!inside && line.rfind("#", 0) == 0) {
            section = line.rfind("### ", 0) == 0 ? line.substr(4) : "";
        }
        if (line.rfind("```", 0) == 0) {
            if (!inside) {
                blocks.push_back({line.substr(3), "", number, section, instruments});
            } else if (blocks.back().tag == "instruments") {
                instruments = blocks.back().text;
            }
            inside = !inside;
        } else if (inside) {
            blocks.back().text += line + "\n";
        }
    }
    return blocks;
}

// Compiles a source block of the manual in `dir` with `options` before the base
// address; none for a block that is no source.
std::optional<RunResult> compile_block(const CodeBlock& block, std::vector<std::string> options,
                                       const std::filesystem::path& dir) {
    if (block.tag == "sfx") {
        write_file(dir / "fx.txt", block.text);
        options.insert(options.end(), {"$8000", "fx.txt"});
    } else if (block.tag == "track") {
        write_file(dir / "inst.txt", block.instruments);
        write_file(dir / "trk.txt", block.text);
        options.insert(options.end(), {"$4000", "out.mus", "inst.txt", "trk.txt"});
    } else {
        return std::nullopt;
    }
    return run_bvxc_binary(dir, options);
}

std::optional<RunResult> compile_block(const CodeBlock& block, std::vector<std::string> options) {
    ScratchDir dir;
    return compile_block(block, std::move(options), dir.path());
}

TEST(Manual, EverySourceCompiles) {
    const std::vector<CodeBlock> blocks = code_blocks(read_file(BVXC_DOCS_DIR "/language.md"));
    int compiled = 0;
    for (const CodeBlock& block : blocks) {
        const std::optional<RunResult> run = compile_block(block, {});
        if (!run) {
            continue;
        }
        ++compiled;
        EXPECT_EQ(run->exit_status, 0) << "block at line " << block.line << ":\n" << run->err;
        EXPECT_EQ(run->err, "") << "block at line " << block.line;
    }
    EXPECT_GT(compiled, 0) << "no sources found in the manual";
}

TEST(Manual, WarningExamplesShowWhatIsPrinted) {
    const std::vector<CodeBlock> blocks = code_blocks(read_file(BVXC_DOCS_DIR "/language.md"));
    int shown = 0;
    for (std::size_t i = 0; i + 1 < blocks.size(); ++i) {
        const CodeBlock& block = blocks[i];
        if (blocks[i + 1].tag != "warnings") {
            continue;
        }
        ASSERT_EQ(block.section.rfind("-W", 0), 0U)
            << "warnings at line " << blocks[i + 1].line << " outside a warning's section";
        const std::optional<RunResult> run = compile_block(block, {block.section});
        ASSERT_TRUE(run) << "warnings at line " << blocks[i + 1].line << " follow no source";
        ++shown;
        EXPECT_EQ(run->err, blocks[i + 1].text) << "block at line " << block.line;
        EXPECT_EQ(run->exit_status, 0) << "block at line " << block.line;
    }
    EXPECT_GT(shown, 0) << "no warning examples found in the manual";
}

TEST(Manual, ByteCommentsShowWhatIsBuilt) {
    const std::vector<CodeBlock> blocks = code_blocks(read_file(BVXC_DOCS_DIR "/language.md"));
    int shown = 0;
    for (const CodeBlock& block : blocks) {
        if (block.text.find("-> ") == std::string::npos) {
            continue;
        }
        ScratchDir dir;
        ASSERT_TRUE(compile_block(block, {"--listing", "out.lst"}, dir.path()))
            << "block at line " << block.line << " shows bytes and is no source";
        const std::string source = block.tag == "sfx" ? "fx.txt" : "trk.txt";
        const std::map<int, std::string> bytes =
            listed_bytes(read_file(dir.path() / "out.lst"), source);
        const std::vector<std::string> lines = lines_of(block.text);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const std::optional<std::string> expected = shown_bytes(lines[i]);
            if (!expected) {
                continue;
            }
            ++shown;
            const auto number = static_cast<int>(i + 1);
            const auto found = bytes.find(number);
            EXPECT_EQ(found == bytes.end() ? "" : found->second, *expected)
                << "manual line " << block.line + number << ": " << lines[i];
        }
    }
    EXPECT_GT(shown, 0) << "no byte comments found in the manual";
}

// The arguments of a "$ bvxc ARGS" line (or of another `command`), single quotes
// taken away as the shell does.
std::vector<std::string> console_arguments(const std::string& line,
                                           const std::string& command = "$ bvxc ") {
    std::vector<std::string> args;
    std::istringstream words(line.substr(command.size()));
    for (std::string word; words >> word;) {
        if (word.size() >= 2 && word.front() == '\'' && word.back() == '\'') {
            word = word.substr(1, word.size() - 2);
        }
        args.push_back(word);
    }
    return args;
}

TEST(Manual, ConsoleRunsShowWhatIsPrinted) {
    const std::vector<CodeBlock> blocks = code_blocks(read_file(BVXC_DOCS_DIR "/language.md"));
    int shown = 0;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        // Runs of bvxmidi are held to what they print by MidiImportShowsWhatIsWritten.
        if (blocks[i].tag != "console" || blocks[i].text.rfind("$ bvxmidi ", 0) == 0) {
            continue;
        }
        ScratchDir dir;
        write_file(dir.path() / "inst.txt", blocks[i].instruments);
        for (std::size_t b = 0; b < i; ++b) {
            if (blocks[b].section == blocks[i].section && blocks[b].tag == "sfx") {
                write_file(dir.path() / "fx.txt", blocks[b].text);
            } else if (blocks[b].section == blocks[i].section && blocks[b].tag == "track") {
                write_file(dir.path() / "trk.txt", blocks[b].text);
            }
        }
        std::vector<std::pair<std::string, std::string>> runs;  // the command, what it prints
        for (const std::string& line : lines_of(blocks[i].text)) {
            if (line.rfind("$ bvxc ", 0) == 0) {
                runs.emplace_back(line, "");
            } else {
                ASSERT_FALSE(runs.empty()) << "console at line " << blocks[i].line;
                runs.back().second += line + "\n";
            }
        }
        for (const auto& [command, printed] : runs) {
            const RunResult run = run_bvxc_binary(dir.path(), console_arguments(command));
            EXPECT_EQ(run.err, printed) << command;
            ++shown;
        }
    }
    EXPECT_GT(shown, 0) << "no console runs found in the manual";
}

// A block tagged `midi` lists the bytes of a MIDI file (as a .hex listing), saved as
// song.mid; the `console` block after it holds runs "$ bvxmidi ARGS", each followed by
// exactly what the run prints on standard output; each `converted` block after those is
// exactly the source its second line (after the marker line) names, as the last run
// wrote it.
TEST(Manual, MidiImportShowsWhatIsWritten) {
    const std::vector<CodeBlock> blocks = code_blocks(read_file(BVXC_DOCS_DIR "/language.md"));
    int shown = 0;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        if (blocks[i].tag != "midi") {
            continue;
        }
        ScratchDir dir;
        write_file(dir.path() / "song.mid", decode_hex(blocks[i].text, "the manual's MIDI file"));
        for (std::size_t b = i + 1; b < blocks.size() && blocks[b].tag != "midi"; ++b) {
            if (blocks[b].tag == "console" && blocks[b].text.rfind("$ bvxmidi ", 0) == 0) {
                std::vector<std::pair<std::string, std::string>> runs;
                for (const std::string& line : lines_of(blocks[b].text)) {
                    if (line.rfind("$ bvxmidi ", 0) == 0) {
                        runs.emplace_back(line, "");
                    } else {
                        runs.back().second += line + "\n";
                    }
                }
                for (const auto& [command, printed] : runs) {
                    std::vector<std::string> args = console_arguments(command, "$ bvxmidi ");
                    args.insert(args.begin(), "--force");
                    const RunResult run = run_binary(BVXMIDI_BINARY, dir.path(), args);
                    EXPECT_EQ(run.out, printed) << command << "\n" << run.err;
                    ++shown;
                }
            } else if (blocks[b].tag == "converted") {
                // The source's name is in the comment after the editor's marker line.
                const std::string first = lines_of(blocks[b].text).at(1);
                const std::string name = first.substr(2, first.find(':') - 2);
                EXPECT_EQ(read_file(dir.path() / name), blocks[b].text)
                    << "block at line " << blocks[b].line;
                ++shown;
            }
        }
    }
    EXPECT_GT(shown, 0) << "no MIDI import shown in the manual";
}

TEST(Manual, EquatesShownAreWritten) {
    const std::vector<CodeBlock> blocks = code_blocks(read_file(BVXC_DOCS_DIR "/language.md"));
    int shown = 0;
    for (std::size_t i = 0; i + 1 < blocks.size(); ++i) {
        if (blocks[i + 1].tag != "equates") {
            continue;
        }
        ASSERT_EQ(blocks[i].tag, "sfx")
            << "equates at line " << blocks[i + 1].line << " follow no effects source";
        ScratchDir dir;
        ASSERT_TRUE(compile_block(blocks[i], {}, dir.path()));
        EXPECT_EQ(read_file(dir.path() / "fx.equ"), blocks[i + 1].text)
            << "block at line " << blocks[i + 1].line;
        ++shown;
    }
    EXPECT_GT(shown, 0) << "no equates shown in the manual";
}

}  // namespace
