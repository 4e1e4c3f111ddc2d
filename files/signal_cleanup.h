// A run that a signal ends leaves no temporary file and no half-replaced set of
// outputs: the signals that end a process by default remove the temporary files
// the run has made, and are held back while its outputs are put in place.
#pragma once

#include <signal.h>

#include <string>

// Catches the signals that end the process by default (those ignored when the run
// starts stay ignored): each removes the temporary files still kept, then ends the
// process by the same signal.
void install_signal_cleanup();

// Keeps `path` among the files a signal removes, until `forget_temporary` is called
// with what this gives. The text must not change or end before then.
int keep_temporary(const std::string& path);
void forget_temporary(int slot);

// While one lives, those signals wait: they take effect when it ends.
class SignalHold {
  public:
    SignalHold();
    ~SignalHold();
    SignalHold(const SignalHold&) = delete;
    SignalHold& operator=(const SignalHold&) = delete;

  private:
    sigset_t before_;
};
