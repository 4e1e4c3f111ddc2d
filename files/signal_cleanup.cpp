#include "files/signal_cleanup.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <atomic>

namespace {

// The signals whose default action ends the process, besides the real-time ones.
// SIGKILL and SIGSTOP can't be caught; SIGPIPE and SIGXFSZ are here for a program
// that leaves them as they are: the compilers ignore them, so that a write fails instead.
constexpr std::array kEndingSignals = {
    SIGHUP,    SIGINT,  SIGQUIT,   SIGILL,  SIGTRAP, SIGABRT, SIGBUS,
    SIGFPE,    SIGUSR1, SIGSEGV,   SIGUSR2, SIGPIPE, SIGALRM, SIGTERM,
    SIGXCPU,   SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSYS,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};

// A run keeps at most a few files at a time (one per output); the slots are shared by
// the runs of one process, one after the other. A slot is in use while it has a name.
struct Kept {
    std::atomic<int> directory{-1};
    std::atomic<const char*> name{nullptr};
};
std::array<Kept, 64> kept{};

// What each caught signal did before, so that the handler hands the signal on to it.
std::array<struct sigaction, NSIG> before{};

template <typename Each>
void for_each_ending_signal(Each each) {
    for (const int signal : kEndingSignals) {
        each(signal);
    }
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) {
        each(signal);
    }
}

sigset_t ending_signals() {
    sigset_t set;
    sigemptyset(&set);
    for_each_ending_signal([&](int signal) { sigaddset(&set, signal); });
    return set;
}

extern "C" void remove_kept_files_and_end(int signal) {
    for (Kept& slot : kept) {
        if (const char* name = slot.name.load()) {
            ::unlinkat(slot.directory.load(), name, 0);
        }
    }
    // The signal, blocked while the handler runs, takes the action it had before as
    // soon as the handler returns: that of the default ends the process.
    ::sigaction(signal, &before[static_cast<std::size_t>(signal)], nullptr);
    ::raise(signal);
}

}  // namespace

void install_signal_cleanup() {
    const sigset_t mask = ending_signals();
    for_each_ending_signal([&mask](int signal) {
        if (signal <= 0 || signal >= NSIG) {
            return;
        }
        struct sigaction cleanup {};
        cleanup.sa_handler = remove_kept_files_and_end;
        cleanup.sa_mask = mask;
        struct sigaction& earlier = before[static_cast<std::size_t>(signal)];
        if (::sigaction(signal, &cleanup, &earlier) != 0) {
            return;
        }
        // One ignored or caught when the run starts gets its action back at once: most
        // signals are at their default, and take one call. Until then the handler, which
        // hands the signal on to that action, does what it would have done.
        if (earlier.sa_handler != SIG_DFL || (earlier.sa_flags & SA_SIGINFO) != 0) {
            ::sigaction(signal, &earlier, nullptr);
        }
    });
}

int keep_temporary(int directory, const std::string& path) {
    for (std::size_t slot = 0; slot < kept.size(); ++slot) {
        const char* empty = nullptr;
        if (kept[slot].name.load() == nullptr) {
            kept[slot].directory.store(directory);
            if (kept[slot].name.compare_exchange_strong(empty, path.c_str())) {
                return static_cast<int>(slot);
            }
        }
    }
    return -1;
}

void forget_temporary(int slot) {
    if (slot >= 0) {
        kept[static_cast<std::size_t>(slot)].name.store(nullptr);
    }
}

SignalHold::SignalHold() {
    const sigset_t set = ending_signals();
    ::sigprocmask(SIG_BLOCK, &set, &before_);
}

SignalHold::~SignalHold() {
    ::sigprocmask(SIG_SETMASK, &before_, nullptr);
}
