// bvxlsp: the language server of bvxc's sources, on standard input and output.
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <iostream>
#include <string>

#include "bvxlsp/framing.h"
#include "bvxlsp/messages.h"
#include "bvxlsp/server.h"

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::cout << message_text(lsp_msg::version, {BVXC_VERSION});
            return 0;
        }
        if (std::strcmp(argv[i], "--help") == 0) {
            std::cout << message_text(lsp_msg::usage, {});
            return 0;
        }
    }
    // An editor that goes away ends the server at its next write, not by a signal.
    std::signal(SIGPIPE, SIG_IGN);
    return run_server(STDIN_FILENO, STDOUT_FILENO);
}
