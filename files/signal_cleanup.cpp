#include "files/signal_cleanup.h"

#include <unistd.h>

#include <array>
#include <atomic>

namespace {

// The signals that end a process by default and can be caught. SIGPIPE and SIGXFSZ
// are not among them: the program ignores them so that a write fails instead.
constexpr std::array kEndingSignals = {SIGINT,  SIGTERM,   SIGHUP,  SIGQUIT, SIGUSR1, SIGUSR2,
                                       SIGALRM, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR};

// A run keeps at most a few files at a time (one per output); the slots are shared by
// the runs of one process, one after the other.
std::array<std::atomic<const char*>, 64> kept{};

sigset_t ending_signals() {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : kEndingSignals) {
        sigaddset(&set, signal);
    }
    return set;
}

extern "C" void remove_kept_files_and_end(int signal) {
    for (std::atomic<const char*>& slot : kept) {
        if (const char* path = slot.load()) {
            ::unlink(path);
        }
    }
    // The handler was reset to the default on entry; the signal, blocked while the
    // handler runs, ends the process as soon as it returns.
    ::raise(signal);
}

}  // namespace

void install_signal_cleanup() {
    for (const int signal : kEndingSignals) {
        struct sigaction now {};
        if (::sigaction(signal, nullptr, &now) != 0 || now.sa_handler == SIG_IGN) {
            continue;
        }
        struct sigaction cleanup {};
        cleanup.sa_handler = remove_kept_files_and_end;
        cleanup.sa_mask = ending_signals();
        cleanup.sa_flags = SA_RESETHAND;
        ::sigaction(signal, &cleanup, nullptr);
    }
}

int keep_temporary(const std::string& path) {
    for (std::size_t slot = 0; slot < kept.size(); ++slot) {
        const char* empty = nullptr;
        if (kept[slot].compare_exchange_strong(empty, path.c_str())) {
            return static_cast<int>(slot);
        }
    }
    return -1;
}

void forget_temporary(int slot) {
    if (slot >= 0) {
        kept[static_cast<std::size_t>(slot)].store(nullptr);
    }
}

SignalHold::SignalHold() {
    const sigset_t set = ending_signals();
    ::sigprocmask(SIG_BLOCK, &set, &before_);
}

SignalHold::~SignalHold() {
    ::sigprocmask(SIG_SETMASK, &before_, nullptr);
}
