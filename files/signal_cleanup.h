// A run that a signal ends leaves no temporary file and no half-replaced set of
// outputs: every signal that ends a process by default and can be caught removes the
// temporary files the run has made, and is held back while its outputs are put in place.
#pragma once

#include <signal.h>

#include <string>

// Catches every signal that ends the process by default (one ignored or caught when
// the run starts stays so): each removes the temporary files still kept, then ends
// the process by the same signal.
void install_signal_cleanup();

// Keeps the file `name` in the open directory `directory` among the files a signal
// removes, until `forget_temporary` is called with what this gives. The text must not
// change or end before then, nor the directory be closed.
int keep_temporary(int directory, const std::string& name);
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
