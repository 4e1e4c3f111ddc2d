#include "files/output_target.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string_view>

namespace fs = std::filesystem;

namespace {

// The stream a name of the system's own stands for: such a name is written to the
// stream the run was given (appended to a file when the shell appends), never replaced.
std::optional<int> stream_descriptor(const std::string& name) {
    const std::string normal = fs::path(name).lexically_normal().string();
    if (normal == "/dev/stdin") {
        return 0;
    }
    if (normal == "/dev/stdout") {
        return 1;
    }
    if (normal == "/dev/stderr") {
        return 2;
    }
    for (const std::string_view folder : {"/dev/fd/", "/proc/self/fd/"}) {
        if (normal.starts_with(folder)) {
            const std::string_view digits = std::string_view(normal).substr(folder.size());
            int descriptor = -1;
            const auto [end, error] =
                std::from_chars(digits.data(), digits.data() + digits.size(), descriptor);
            if (error == std::errc() && end == digits.data() + digits.size() && !digits.empty()) {
                return descriptor;
            }
        }
    }
    return std::nullopt;
}

// The system's resolution of `name`: every link followed, every dot removed.
std::optional<std::string> real_path(const std::string& name) {
    const std::unique_ptr<char, decltype(&std::free)> real(::realpath(name.c_str(), nullptr),
                                                           &std::free);
    if (!real) {
        return std::nullopt;
    }
    return std::string(real.get());
}

std::string joined(const std::string& directory, const std::string& file) {
    return directory.ends_with('/') ? directory + file : directory + "/" + file;
}

void set_identity(OutputTarget& target, const struct stat& status) {
    target.exists = true;
    target.device = status.st_dev;
    target.inode = status.st_ino;
}

// The place of an output that has no file yet. The system found no file at the end
// of `name`: either no entry at all, or links that end at a name with no file, which
// opening the output would create. The system has already counted those links and
// found them to end, so following them here only spells out where that file goes.
std::optional<OutputTarget> resolve_absent(OutputTarget target) {
    std::string path = target.name;
    constexpr int kMostLinks = 40;
    for (int link = 0; link <= kMostLinks; ++link) {
        const fs::path spelled(path);
        std::string parent = spelled.parent_path().string();
        if (parent.empty()) {
            parent = ".";
        }
        const std::optional<std::string> directory = real_path(parent);
        if (!directory) {
            if (errno != ENOENT) {
                return std::nullopt;
            }
            // A missing directory: the output fails when it is written.
            target.path = spelled.lexically_normal().string();
            target.directory = parent;
            return target;
        }
        const std::string full = joined(*directory, spelled.filename().string());
        struct stat status {};
        if (::lstat(full.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
            target.path = full;
            target.directory = *directory;
            return target;
        }
        char next[PATH_MAX];
        const ssize_t size = ::readlink(full.c_str(), next, sizeof next);
        if (size < 0 || static_cast<std::size_t>(size) >= sizeof next) {
            errno = size < 0 ? errno : ENAMETOOLONG;
            return std::nullopt;
        }
        const std::string destination(next, static_cast<std::size_t>(size));
        path = destination.starts_with('/') ? destination : joined(*directory, destination);
    }
    errno = ELOOP;
    return std::nullopt;
}

}  // namespace

std::optional<OutputTarget> resolve_output(const std::string& name) {
    OutputTarget target;
    target.name = name;
    target.path = name;
    struct stat status {};
    if (const std::optional<int> descriptor = stream_descriptor(name)) {
        if (::fstat(*descriptor, &status) != 0) {
            return std::nullopt;
        }
        target.kind = OutputTarget::Kind::stream;
        target.descriptor = *descriptor;
        set_identity(target, status);
        return target;
    }
    if (::stat(name.c_str(), &status) != 0) {
        if (errno != ENOENT) {
            return std::nullopt;
        }
        return resolve_absent(std::move(target));
    }
    set_identity(target, status);
    if (!S_ISREG(status.st_mode)) {
        target.kind = OutputTarget::Kind::other;
        return target;
    }
    const std::optional<std::string> path = real_path(name);
    if (!path) {
        return std::nullopt;
    }
    target.kind = OutputTarget::Kind::regular;
    target.path = *path;
    target.directory = fs::path(*path).parent_path().string();
    target.permissions = status.st_mode & 07777;
    return target;
}

bool same_file(const OutputTarget& a, const OutputTarget& b) {
    if (a.exists && b.exists && a.device == b.device && a.inode == b.inode) {
        return true;
    }
    const auto stream = OutputTarget::Kind::stream;
    return a.kind != stream && b.kind != stream && a.path == b.path;
}

bool is_output_file(const OutputTarget& output, const std::string& name) {
    struct stat status {};
    return output.exists && ::stat(name.c_str(), &status) == 0 && status.st_dev == output.device &&
           status.st_ino == output.inode;
}
