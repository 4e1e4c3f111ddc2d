// bvxc: compiles instrument, sound-effect and music track sources into
// relocated binary blocks for the sound driver.
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "files/signal_cleanup.h"
#include "report/messages.h"

int main(int argc, char** argv) {
    // A full file-size limit or a closed pipe makes a write fail, reported as such,
    // instead of ending the run with outputs half made.
    std::signal(SIGXFSZ, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);
    install_signal_cleanup();
    Reporter reporter(stdout, stderr, "bvxc", &msg::stopped_after_errors);
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    return run_bvxc(args, reporter);
}
