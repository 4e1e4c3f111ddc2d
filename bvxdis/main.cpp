// bvxdis: shows what a compiled .sfx or .mus output of bvxc holds.
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "bvxdis/disassembler.h"

int main(int argc, char** argv) {
    // A closed pipe or a full file-size limit makes the listing's write fail, which
    // the run reports, instead of ending it without a word.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
    Reporter reporter(stdout, stderr, "bvxdis");
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    const int status = run_bvxdis(args, reporter);
    reporter.flush();
    return status;
}
