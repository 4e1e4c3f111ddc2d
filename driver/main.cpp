// bvxc: compiles instrument, sound-effect and music track sources into
// relocated binary blocks for the sound driver.
#include <cstdio>
#include <string>
#include <vector>

#include "driver/driver.h"

int main(int argc, char** argv) {
    Reporter reporter(stdout, stderr);
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    return run_bvxc(args, reporter);
}
