// What an output name stands for, as the system resolves it, decided once before any
// source is opened: the file that will receive the output's bytes, and whether it is
// the same file as a source or as another output.
#pragma once

#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

// One name in one directory: the directory by device and inode (by its path as
// spelled where it is missing), and the name within it.
struct DirectoryEntry {
    bool directory_known = false;
    dev_t device = 0;
    ino_t inode = 0;
    std::string directory;  // the path, where the directory is missing
    std::string name;
};

// What a file name stands for when names are compared: the entries that name the file
// (as spelled, and at the end of its links), for a regular file or one still to be made;
// and the file itself by device and inode where it exists.
struct FileIdentity {
    std::vector<DirectoryEntry> entries;
    bool exists = false;
    bool regular = false;
    dev_t device = 0;
    ino_t inode = 0;
    // The file held open (without reading or writing it) while the identity is in use,
    // so that the system can't give its inode to another file meanwhile: a file that
    // another run removes and a new one that takes its number would otherwise compare
    // as one file.
    std::shared_ptr<const int> pin;
};

struct OutputTarget {
    enum class Kind {
        absent,   // no file yet: made beside where it belongs, then given its name
        regular,  // an existing regular file: replaced by a file made beside it
        other,    // a device, a FIFO, a directory: written directly
        stream,   // /dev/stdout, /dev/stderr, /dev/fd/N: the open stream, as it is
    };

    std::string name;  // as the command line gives it
    Kind kind = Kind::absent;
    std::string path;       // the file that receives the bytes: every link resolved
    std::string directory;  // where a file beside it is made
    std::string leaf;       // its name in that directory
    int descriptor = -1;    // the stream of a `stream` output
    FileIdentity identity;
    mode_t permissions = 0;  // of an existing regular file, kept by its replacement
    uid_t owner = 0;         // of an existing regular file
};

// The output `name` as the system resolves it; none, with errno saying why, when the
// system can't (a link loop, too many links, a directory it may not search). A
// missing directory resolves: the output fails when it is made.
std::optional<OutputTarget> resolve_output(const std::string& name);

// The file a source name stands for; a name the system can't resolve stands for no
// file and can be no output's.
FileIdentity identify_file(const std::string& name);

// True when writing one name may change the file of the other. For regular files and
// files still to be made: the same directory (by device and inode) and names equal
// when case is folded, as file systems that ignore case read them, or the same file by
// device and inode. Devices, FIFOs and terminals are no file that writing replaces.
bool same_file(const FileIdentity& a, const FileIdentity& b);
