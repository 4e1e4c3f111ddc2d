// bvxdis on any input: it reports bad files as errors and never crashes, and a
// source it rebuilds from an .sfx file compiles back to exactly that file.
//
// Input: a mode byte (even: .sfx, odd: .mus), then for .sfx the equates text and
// the .sfx bytes separated by a 0x1E byte.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bvxdis/disassembler.h"
#include "fuzz/fuzz_support.h"

namespace fs = std::filesystem;

namespace {

fs::path scratch;

std::string read_all(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Compiles `source` at `base` and checks that the .sfx holds exactly `sfx`.
void check_compiles_back(const std::string& source, uint16_t base,
                         const std::vector<uint8_t>& sfx) {
    const fs::path name = scratch / "fx.txt";
    std::ofstream(name, std::ios::binary | std::ios::trunc) << source;
    std::string err;
    check(run_build({std::to_string(base), name.string()}, err) == 0);
    const std::string compiled = read_all(scratch / "fx.sfx");
    check(std::vector<uint8_t>(compiled.begin(), compiled.end()) == sfx);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    scratch = make_scratch_dir("bvxdis-fuzz");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) {
        return 0;
    }
    const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    if (data[0] & 1) {
        // A file that is no bvxc output is reported, as it should be; either way no crash.
        (void)disassemble_music(std::vector<uint8_t>(rest.begin(), rest.end()));
        return 0;
    }
    const std::size_t split = rest.find('\x1e');
    if (split == std::string::npos) {
        return 0;
    }
    std::istringstream equates_text(rest.substr(0, split));
    TextLines equates_lines(equates_text);
    const Decoded<Equates> equates = parse_equates(equates_lines);
    if (!equates) {
        return 0;
    }
    const std::vector<uint8_t> sfx(rest.begin() + static_cast<std::ptrdiff_t>(split) + 1,
                                   rest.end());
    const Decoded<std::string> listing = disassemble_sfx(sfx, *equates, false);
    const Decoded<std::string> source = disassemble_sfx(sfx, *equates, true);
    // A file that can be rebuilt as a source can be listed too; a listing can show
    // names too long for a source line.
    check(listing.has_value() || !source.has_value());
    if (source) {
        check_compiles_back(*source, equates->base_address, sfx);
    }
    return 0;
}
