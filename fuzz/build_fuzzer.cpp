// Runs whole builds in process on sources cut from the fuzz input.
//
// Input: two bytes of base address (low first), one mode byte (bit 0 clear: sfx
// mode, set: music mode; bit 1: every warning on; bit 2: messages in the gnu form),
// then the sources separated by 0x1E bytes: the instrument source, then in music
// mode one to four track sources.
//
// Every run must end with status 0, its outputs and nothing but warnings on standard
// error, or with status 1, an error line on standard error and every earlier output as
// it was; no run changes a source or leaves a temporary file.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "fuzz/fuzz_support.h"

namespace fs = std::filesystem;

namespace {

constexpr char kSeparator = '\x1e';

void write_source(const std::string& name, const std::string& text) {
    std::ofstream(name, std::ios::binary | std::ios::trunc) << text;
}

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> split_sources(const uint8_t* data, size_t size) {
    std::vector<std::string> parts(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == static_cast<uint8_t>(kSeparator)) {
            parts.emplace_back();
        } else {
            parts.back().push_back(static_cast<char>(data[i]));
        }
    }
    return parts;
}

// Sources and outputs live in a private scratch directory.
fs::path scratch;

std::string in_scratch(const std::string& name) {
    return (scratch / name).string();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    scratch = make_scratch_dir("bvxc-fuzz");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) {
        return 0;
    }
    const unsigned base = data[0] | (data[1] << 8);
    const bool sfx_mode = (data[2] & 1) == 0;
    std::vector<std::string> sources = split_sources(data + 3, size - 3);
    // Earlier outputs, which a failed run must leave as they are.
    const std::string earlier = "earlier output";
    for (const char* name : {"fx.sfx", "fx.equ", "out.mus"}) {
        write_source(in_scratch(name), earlier);
    }

    const bool warnings = (data[2] & 2) != 0;
    const bool gnu = (data[2] & 4) != 0;
    std::vector<std::string> args;
    if (warnings) {
        args.emplace_back("-Wall");
    }
    if (gnu) {
        args.emplace_back("--messages=gnu");
    }
    const std::size_t first_argument = args.size();
    args.push_back(std::to_string(base));
    if (sfx_mode) {
        write_source(in_scratch("fx.txt"), sources[0]);
        args.push_back(in_scratch("fx.txt"));
    } else {
        if (sources.size() < 2) {
            sources.emplace_back();
        }
        sources.resize(std::min<size_t>(sources.size(), 5));
        args.insert(args.end(), {in_scratch("out.mus"), in_scratch("inst.txt")});
        write_source(in_scratch("inst.txt"), sources[0]);
        for (size_t i = 1; i < sources.size(); ++i) {
            const std::string name = in_scratch("t" + std::to_string(i) + ".txt");
            write_source(name, sources[i]);
            args.push_back(name);
        }
    }

    std::map<std::string, std::string> before;
    for (const fs::directory_entry& entry : fs::directory_iterator(scratch)) {
        before[entry.path().string()] = read_file(entry.path());
    }
    std::string err;
    const int status = run_build(args, err);
    // No source changes and no temporary file stays, whatever the run did.
    for (const fs::directory_entry& entry : fs::directory_iterator(scratch)) {
        check(entry.path().filename().string().find(".bvxc-") == std::string::npos);
    }
    for (std::size_t i = first_argument + 1; i < args.size(); ++i) {
        if (const auto source = before.find(args[i]);
            source != before.end() && args[i] != in_scratch("out.mus")) {
            check(read_file(args[i]) == source->second);
        }
    }
    check(status == 0 || status == 1);
    const bool has_error =
        gnu ? err.find(": error: ") != std::string::npos
            : err.find("Error-") != std::string::npos || err.find("ERROR-") != std::string::npos;
    if (status == 0) {
        // Only warnings, one per line.
        for (std::size_t at = 0; at < err.size();) {
            const std::size_t end = err.find('\n', at);
            check(end != std::string::npos);
            const std::string line = err.substr(at, end - at);
            check(warnings && (gnu ? line.find(": warning: ") != std::string::npos
                                   : line.starts_with("Warning- ")));
            at = end + 1;
        }
        const std::string output = in_scratch(sfx_mode ? "fx.sfx" : "out.mus");
        check(fs::file_size(output) <= 65536 && read_file(output) != earlier);
        check(!sfx_mode || read_file(in_scratch("fx.equ")) != earlier);
    } else {
        check(has_error);
        for (const char* name : {"fx.sfx", "fx.equ", "out.mus"}) {
            check(read_file(in_scratch(name)) == earlier);
        }
    }
    return 0;
}
