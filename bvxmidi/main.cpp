// bvxmidi: converts a MIDI file into sources that bvxc builds.
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "bvxmidi/bvxmidi.h"
#include "bvxmidi/messages.h"
#include "files/signal_cleanup.h"

int main(int argc, char** argv) {
    // A full file-size limit or a closed pipe makes a write fail, reported as such,
    // instead of ending the run with sources half made.
    std::signal(SIGXFSZ, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);
    install_signal_cleanup();
    Reporter reporter(stdout, stderr, "bvxmidi", &bvxmidi_msg::stopped_after_errors);
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    const int status = bvxmidi::run_bvxmidi(args, reporter);
    reporter.flush();
    return status;
}
