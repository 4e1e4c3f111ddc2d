// bvxdis: shows what a compiled .sfx or .mus output of bvxc holds.
#include <cstdio>
#include <string>
#include <vector>

#include "bvxdis/disassembler.h"

int main(int argc, char** argv) {
    Reporter reporter(stdout, stderr, "bvxdis");
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    const int status = run_bvxdis(args, reporter);
    reporter.flush();
    return status;
}
