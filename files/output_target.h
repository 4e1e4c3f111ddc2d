// What an output name stands for, as the system resolves it, decided once before any
// source is opened: the file that will receive the output's bytes, and whether it is
// the same file as a source or as another output.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

struct OutputTarget {
    enum class Kind {
        absent,   // no file yet: made beside where it belongs, then given its name
        regular,  // an existing regular file: replaced by a file made beside it
        other,    // a device, a FIFO, a directory: written directly
        stream,   // /dev/stdout, /dev/stderr, /dev/fd/N: the open stream, as it is
    };

    std::string name;  // as the command line gives it
    Kind kind = Kind::absent;
    std::string path;       // the file that receives the bytes: a final link resolved
    std::string directory;  // where a file beside it is made
    int descriptor = -1;    // the stream of a `stream` output
    bool exists = false;    // `device` and `inode` are known
    dev_t device = 0;
    ino_t inode = 0;
    mode_t permissions = 0;  // of an existing regular file, kept by its replacement
};

// The output `name` as the system resolves it; none, with errno saying why, when the
// system can't (a link loop, too many links, a directory it may not search). A
// missing directory resolves: the output fails when it is written.
std::optional<OutputTarget> resolve_output(const std::string& name);

// True when both outputs would write one file: the same directory and name, whether
// or not the file exists yet, or the same existing file by device and inode.
bool same_file(const OutputTarget& a, const OutputTarget& b);

// True when `name` exists and is the same file, by device and inode, as the output.
bool is_output_file(const OutputTarget& output, const std::string& name);
