// The one way a fuzz target fails a property: it stops the fuzzer at once.
#pragma once

inline void check(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}
