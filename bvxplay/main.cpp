// bvxplay: plays a music image of bvxc as a WAV file, a MIDI file and a timeline.
#include <csignal>
#include <string>
#include <vector>

#include "bvxplay/bvxplay.h"
#include "files/signal_cleanup.h"

int main(int argc, char** argv) {
    // A full file-size limit or a closed pipe makes a write fail, reported as such,
    // instead of ending the run with outputs half made.
    std::signal(SIGXFSZ, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);
    install_signal_cleanup();
    Reporter reporter(stdout, stderr, "bvxplay");
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    const int status = bvxplay::run_bvxplay(args, reporter);
    reporter.flush();
    return status;
}
