// What the fuzz targets share: a failed property stops the fuzzer at once, each
// target works in a scratch directory of its own, and builds run in process.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "fuzz/fuzz_check.h"
#include "report/messages.h"

inline std::filesystem::path make_scratch_dir(const char* prefix) {
    std::string pattern = std::string("/tmp/") + prefix + "-XXXXXX";
    check(mkdtemp(pattern.data()) != nullptr);
    return pattern;
}

// Runs one build of bvxc with `args`; returns its exit status and what it printed
// to standard error. Standard output is dropped.
inline int run_build(const std::vector<std::string>& args, std::string& err_text) {
    std::FILE* out = std::fopen("/dev/null", "w");
    char* err_buffer = nullptr;
    size_t err_size = 0;
    std::FILE* err = open_memstream(&err_buffer, &err_size);
    int status = 0;
    {
        Reporter reporter(out, err, "bvxc", &msg::stopped_after_errors);
        status = run_bvxc(args, reporter);
    }
    std::fclose(out);
    std::fclose(err);
    err_text.assign(err_buffer, err_size);
    std::free(err_buffer);
    return status;
}
