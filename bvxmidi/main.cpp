// bvxmidi: converts a MIDI file into sources that bvxc builds.
#include <cstdio>
#include <string>
#include <vector>

#include "bvxmidi/bvxmidi.h"

int main(int argc, char** argv) {
    Reporter reporter(stdout, stderr, "bvxmidi");
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    const int status = bvxmidi::run_bvxmidi(args, reporter);
    reporter.flush();
    return status;
}
