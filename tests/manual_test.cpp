// Every source in the user manual compiles: code blocks tagged `sfx` alone in sfx
// mode, blocks tagged `track` in music mode with the `instruments` block before them.
#include <gtest/gtest.h>

#include <sstream>

#include "tests/support.h"

namespace {

struct CodeBlock {
    std::string tag;
    std::string text;
    int line = 0;
};

std::vector<CodeBlock> code_blocks(const std::string& markdown) {
    std::vector<CodeBlock> blocks;
    std::istringstream lines(markdown);
    bool inside = false;
    int number = 0;
    for (std::string line; std::getline(lines, line);) {
        ++number;
        if (line.rfind("```", 0) == 0) {
            if (!inside) {
                blocks.push_back({line.substr(3), "", number});
            }
            inside = !inside;
        } else if (inside) {
            blocks.back().text += line + "\n";
        }
    }
    return blocks;
}

TEST(Manual, EverySourceCompiles) {
    const std::vector<CodeBlock> blocks = code_blocks(read_file(BVXC_DOCS_DIR "/language.md"));
    std::string instruments;
    int compiled = 0;
    for (const CodeBlock& block : blocks) {
        ScratchDir dir;
        RunResult run;
        if (block.tag == "instruments") {
            instruments = block.text;
            continue;
        }
        if (block.tag == "sfx") {
            write_file(dir.path() / "fx.txt", block.text);
            run = run_bvxc_binary(dir.path(), {"$8000", "fx.txt"});
        } else if (block.tag == "track") {
            write_file(dir.path() / "inst.txt", instruments);
            write_file(dir.path() / "trk.txt", block.text);
            run = run_bvxc_binary(dir.path(), {"$4000", "out.mus", "inst.txt", "trk.txt"});
        } else {
            continue;
        }
        ++compiled;
        EXPECT_EQ(run.exit_status, 0) << "block at line " << block.line << ":\n" << run.err;
        EXPECT_EQ(run.err, "") << "block at line " << block.line;
    }
    EXPECT_GT(compiled, 0) << "no sources found in the manual";
}

}  // namespace
