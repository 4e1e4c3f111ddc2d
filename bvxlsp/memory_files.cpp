/*
 * Stands in for files with byte strings in memory, keyed by directory and name. `open_` maps each
 * descriptor to a key, not to the bytes, so a write looks its file up anew and a rename has to
 * update those keys. Descriptors are numbers counted up from `next_`.
 */
#include "bvxlsp/memory_files.h"

#include <cerrno>

bool MemoryFiles::make(int directory, const std::string& name, mode_t, int& descriptor) {
    const Key key{directory, name};
    // An existing name is refused, as with an exclusive create.
    if (files_.contains(key)) {
        errno = EEXIST;
        return false;
    }
    files_[key];
    descriptor = next_++;
    open_[descriptor] = key;
    return true;
}

bool MemoryFiles::open(const std::string& path, int& descriptor) {
    // Paths opened without a directory are kept under -1. Opening empties a file that is already
    // there.
    const Key key{-1, path};
    files_[key].clear();
    descriptor = next_++;
    open_[descriptor] = key;
    return true;
}

bool MemoryFiles::write(int descriptor, const char* bytes, std::size_t size) {
    const auto file = open_.find(descriptor);
    if (file == open_.end()) {
        errno = EBADF;
        return false;
    }
    files_[file->second].append(bytes, size);
    return true;
}

bool MemoryFiles::link(int directory, const std::string& from, const std::string& to) {
    const Key key{directory, to};
    if (files_.contains(key)) {
        errno = EEXIST;
        return false;
    }
    // A file of the disk has nothing in memory to keep.
    if (const auto file = files_.find(Key{directory, from}); file != files_.end()) {
        // Copies the bytes, so later writes to one name don't show under the other.
        files_[key] = file->second;
    }
    return true;
}

bool MemoryFiles::rename(int directory, const std::string& from, const std::string& to) {
    const auto file = files_.find(Key{directory, from});
    if (file == files_.end()) {
        // An existing file of the disk, kept under a second name while the outputs are
        // put in place: in memory there is nothing to move.
        return true;
    }
    // The bytes are taken out before the erase ends the iterator; a file already at `to` is
    // replaced.
    std::string bytes = std::move(file->second);
    files_.erase(file);
    files_[Key{directory, to}] = std::move(bytes);
    for (auto& [descriptor, key] : open_) {
        if (key == Key{directory, from}) {
            key = Key{directory, to};
        }
    }
    return true;
}

bool MemoryFiles::remove(int directory, const std::string& name) {
    // Removing a name that isn't there succeeds too.
    files_.erase(Key{directory, name});
    return true;
}

const std::string* MemoryFiles::find(const std::string& name) const {
    // The directory is ignored: the first file of that name in any directory is returned.
    for (const auto& [key, bytes] : files_) {
        if (key.second == name) {
            return &bytes;
        }
    }
    return nullptr;
}
