// Every source in the user manual compiles: code blocks tagged `sfx` alone in sfx
// mode, blocks tagged `track` in music mode with the `instruments` block before them.
// A source followed by a block tagged `warnings` gives exactly those warnings with
// the warning of its section ("### -WNAME") turned on.
#include <gtest/gtest.h>

#include <optional>
#include <sstream>

#include "tests/support.h"

namespace {

struct CodeBlock {
    std::string tag;
    std::string text;
    int line = 0;
    std::string section;  // the heading of the "###" section it stands in
};

std::vector<CodeBlock> code_blocks(const std::string& markdown) {
    std::vector<CodeBlock> blocks;
    std::istringstream lines(markdown);
    bool inside = false;
    int number = 0;
    std::string section;
    for (std::string line; std::getline(lines, line);) {
        ++number;
        if (!inside && line.rfind("#", 0) == 0) {
            section = line.rfind("### ", 0) == 0 ? line.substr(4) : "";
        }
        if (line.rfind("```", 0) == 0) {
            if (!inside) {
                blocks.push_back({line.substr(3), "", number, section});
            }
            inside = !inside;
        } else if (inside) {
            blocks.back().text += line + "\n";
        }
    }
    return blocks;
}

// Compiles a source block of the manual with `options` before the base address;
// none for a block that is no source.
std::optional<RunResult> compile_block(const CodeBlock& block, const std::string& instruments,
                                       std::vector<std::string> options) {
    ScratchDir dir;
    if (block.tag == "sfx") {
        write_file(dir.path() / "fx.txt", block.text);
        options.insert(options.end(), {"$8000", "fx.txt"});
    } else if (block.tag == "track") {
        write_file(dir.path() / "inst.txt", instruments);
        write_file(dir.path() / "trk.txt", block.text);
        options.insert(options.end(), {"$4000", "out.mus", "inst.txt", "trk.txt"});
    } else {
        return std::nullopt;
    }
    return run_bvxc_binary(dir.path(), options);
}

TEST(Manual, EverySourceCompiles) {
    const std::vector<CodeBlock> blocks = code_blocks(read_file(BVXC_DOCS_DIR "/language.md"));
    std::string instruments;
    int compiled = 0;
    for (const CodeBlock& block : blocks) {
        if (block.tag == "instruments") {
            instruments = block.text;
            continue;
        }
        const std::optional<RunResult> run = compile_block(block, instruments, {});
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
    std::string instruments;
    int shown = 0;
    for (std::size_t i = 0; i + 1 < blocks.size(); ++i) {
        const CodeBlock& block = blocks[i];
        if (block.tag == "instruments") {
            instruments = block.text;
        }
        if (blocks[i + 1].tag != "warnings") {
            continue;
        }
        ASSERT_EQ(block.section.rfind("-W", 0), 0U)
            << "warnings at line " << blocks[i + 1].line << " outside a warning's section";
        const std::optional<RunResult> run = compile_block(block, instruments, {block.section});
        ASSERT_TRUE(run) << "warnings at line " << blocks[i + 1].line << " follow no source";
        ++shown;
        EXPECT_EQ(run->err, blocks[i + 1].text) << "block at line " << block.line;
        EXPECT_EQ(run->exit_status, 0) << "block at line " << block.line;
    }
    EXPECT_GT(shown, 0) << "no warning examples found in the manual";
}

}  // namespace
