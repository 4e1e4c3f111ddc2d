// Exit status of a run: success only when every step of the build worked.
#pragma once

enum ExitStatus : int {
    kExitSuccess = 0,
    kExitFailure = 1,
};
