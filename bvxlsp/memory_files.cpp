#include "bvxlsp/memory_files.h"

#include <cerrno>

bool MemoryFiles::make(const std::string& path, mode_t, int& descriptor) {
    if (files_.contains(path)) {
        errno = EEXIST;
        return false;
    }
    files_[path];
    descriptor = next_++;
    open_[descriptor] = path;
    return true;
}

bool MemoryFiles::open(const std::string& path, int& descriptor) {
    files_[path].clear();
    descriptor = next_++;
    open_[descriptor] = path;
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

bool MemoryFiles::link(const std::string& from, const std::string& to) {
    if (files_.contains(to)) {
        errno = EEXIST;
        return false;
    }
    // A file of the disk has nothing in memory to keep.
    if (const auto file = files_.find(from); file != files_.end()) {
        files_[to] = file->second;
    }
    return true;
}

bool MemoryFiles::rename(const std::string& from, const std::string& to) {
    const auto file = files_.find(from);
    if (file == files_.end()) {
        // An existing file of the disk, kept under a second name while the outputs are
        // put in place: in memory there is nothing to move.
        return true;
    }
    std::string bytes = std::move(file->second);
    files_.erase(file);
    files_[to] = std::move(bytes);
    for (auto& [descriptor, path] : open_) {
        if (path == from) {
            path = to;
        }
    }
    return true;
}

bool MemoryFiles::remove(const std::string& path) {
    files_.erase(path);
    return true;
}

const std::string* MemoryFiles::find(const std::string& path) const {
    const auto file = files_.find(path);
    return file == files_.end() ? nullptr : &file->second;
}
