/*
 * Checks that replace_extension swaps what follows the last dot of the file name, or appends the
 * extension where that name has no dot.
 */
#include "files/output_name.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// In "dir.v2/sounds" the only dot belongs to the directory, so ".sfx" is appended.
TEST(ReplaceExtension, CutsOnlyInTheFileName) {
    const struct {
        std::string name;
        std::string result;
    } cases[] = {
        {"sounds.txt", "sounds.sfx"},
        {"sounds", "sounds.sfx"},
        {"a.b.txt", "a.b.sfx"},
        {"../fx/laser", "../fx/laser.sfx"},
        {"..\\fx\\laser", "..\\fx\\laser.sfx"},
        {"dir.v2/sounds", "dir.v2/sounds.sfx"},
        {".x", ".sfx"},
        {"dir/.x", "dir/.sfx"},
        {"", ".sfx"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(replace_extension(c.name, "sfx"), c.result) << "name '" << c.name << "'";
    }
}

}  // namespace
