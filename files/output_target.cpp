#include "files/output_target.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdint>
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

std::string parent_of(const fs::path& spelled) {
    const std::string parent = spelled.parent_path().string();
    return parent.empty() ? "." : parent;
}

// The entry `path` names: its directory resolved, its last part as it is. None for a
// name that ends in a directory's own name ("/", ".", "..").
std::optional<DirectoryEntry> entry_of(const std::string& path) {
    const fs::path spelled(path);
    const std::string name = spelled.filename().string();
    if (name.empty() || name == "." || name == "..") {
        return std::nullopt;
    }
    DirectoryEntry entry;
    entry.name = name;
    struct stat status {};
    const std::string parent = parent_of(spelled);
    if (::stat(parent.c_str(), &status) == 0) {
        entry.directory_known = true;
        entry.device = status.st_dev;
        entry.inode = status.st_ino;
    } else {
        std::error_code failed;
        entry.directory = fs::absolute(parent, failed).lexically_normal().string();
    }
    return entry;
}

// Where a name with no file at its end would have its file made. The system found no
// file at the end of `name`: either no entry at all, or links that end at a name with
// no file, which opening the output would create. The system has already counted
// those links and found them to end, so following them here only spells out where
// that file goes: its directory resolved, and its name there.
struct AbsentPlace {
    std::string path;
    std::string directory;
};

std::optional<AbsentPlace> place_of_absent(const std::string& name) {
    std::string path = name;
    constexpr int kMostLinks = 40;
    for (int link = 0; link <= kMostLinks; ++link) {
        const fs::path spelled(path);
        const std::string parent = parent_of(spelled);
        const std::optional<std::string> directory = real_path(parent);
        if (!directory) {
            if (errno != ENOENT) {
                return std::nullopt;
            }
            // A missing directory: the output fails when it is made.
            return AbsentPlace{spelled.lexically_normal().string(), parent};
        }
        const std::string full = joined(*directory, spelled.filename().string());
        struct stat status {};
        if (::lstat(full.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
            return AbsentPlace{full, *directory};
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

void add_entry(FileIdentity& identity, const std::string& path) {
    if (std::optional<DirectoryEntry> entry = entry_of(path)) {
        identity.entries.push_back(std::move(*entry));
    }
}

// stat(2) of `name` through a descriptor the identity keeps; false with errno as stat
// would leave it.
bool stat_pinned(const std::string& name, FileIdentity& identity, struct stat& status) {
    const int descriptor = ::open(name.c_str(), O_PATH | O_CLOEXEC);
    if (descriptor < 0) {
        return false;
    }
    if (::fstat(descriptor, &status) != 0) {
        const int error = errno;
        ::close(descriptor);
        errno = error;
        return false;
    }
    identity.pin = std::shared_ptr<const int>(new int(descriptor), [](const int* held) {
        ::close(*held);
        delete held;
    });
    return true;
}

void set_file(FileIdentity& identity, const struct stat& status) {
    identity.exists = true;
    identity.regular = S_ISREG(status.st_mode);
    identity.device = status.st_dev;
    identity.inode = status.st_ino;
}

// One code point of UTF-8 text at `at`, moving `at` past it; a byte that begins none
// stands for itself.
uint32_t next_code_point(std::string_view text, std::size_t& at) {
    const auto byte = [&](std::size_t i) { return static_cast<uint8_t>(text[i]); };
    const uint8_t first = byte(at);
    const int length = first < 0x80 ? 1 : (first >> 5) == 0x6 ? 2 : (first >> 4) == 0xE ? 3 : 0;
    if (length == 0 || at + length > text.size()) {
        ++at;
        return first;
    }
    uint32_t point = length == 1 ? first : length == 2 ? (first & 0x1F) : (first & 0x0F);
    for (int i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) {
            ++at;
            return first;
        }
        point = (point << 6) | (byte(at + i) & 0x3F);
    }
    at += length;
    return point;
}

// The small letter of a capital in the alphabets whose case file systems fold by a
// fixed step: Latin (ASCII, Latin-1, Latin Extended-A), Greek and Cyrillic.
uint32_t folded(uint32_t c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7) ||
        (c >= 0x391 && c <= 0x3AB && c != 0x3A2) || (c >= 0x410 && c <= 0x42F)) {
        return c + 0x20;
    }
    if (c >= 0x400 && c <= 0x40F) {
        return c + 0x50;
    }
    const bool even_capitals = (c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177);
    const bool odd_capitals = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    if ((even_capitals && c % 2 == 0) || (odd_capitals && c % 2 == 1)) {
        return c + 1;
    }
    return c;
}

bool equal_folded(std::string_view a, std::string_view b) {
    std::size_t at_a = 0;
    std::size_t at_b = 0;
    while (at_a < a.size() && at_b < b.size()) {
        if (folded(next_code_point(a, at_a)) != folded(next_code_point(b, at_b))) {
            return false;
        }
    }
    return at_a == a.size() && at_b == b.size();
}

bool same_entry(const DirectoryEntry& a, const DirectoryEntry& b) {
    if (a.directory_known != b.directory_known) {
        return false;
    }
    const bool one_directory =
        a.directory_known ? a.device == b.device && a.inode == b.inode : a.directory == b.directory;
    return one_directory && equal_folded(a.name, b.name);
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
        set_file(target.identity, status);
        return target;
    }
    if (!stat_pinned(name, target.identity, status)) {
        if (errno != ENOENT) {
            return std::nullopt;
        }
        const std::optional<AbsentPlace> place = place_of_absent(name);
        if (!place) {
            return std::nullopt;
        }
        target.path = place->path;
        target.directory = place->directory;
        target.leaf = fs::path(place->path).filename().string();
        add_entry(target.identity, name);
        add_entry(target.identity, place->path);
        return target;
    }
    set_file(target.identity, status);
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
    target.leaf = fs::path(*path).filename().string();
    target.permissions = status.st_mode & 07777;
    target.owner = status.st_uid;
    add_entry(target.identity, name);
    add_entry(target.identity, *path);
    return target;
}

FileIdentity identify_file(const std::string& name) {
    FileIdentity identity;
    struct stat status {};
    if (stat_pinned(name, identity, status)) {
        set_file(identity, status);
        if (identity.regular) {
            add_entry(identity, name);
            if (const std::optional<std::string> path = real_path(name)) {
                add_entry(identity, *path);
            }
        }
    } else if (errno == ENOENT) {
        add_entry(identity, name);
        if (const std::optional<AbsentPlace> place = place_of_absent(name)) {
            add_entry(identity, place->path);
        }
    }
    return identity;
}

bool same_file(const FileIdentity& a, const FileIdentity& b) {
    if (a.exists && b.exists && a.regular && b.regular && a.device == b.device &&
        a.inode == b.inode) {
        return true;
    }
    return std::any_of(a.entries.begin(), a.entries.end(), [&](const DirectoryEntry& x) {
        return std::any_of(b.entries.begin(), b.entries.end(),
                           [&](const DirectoryEntry& y) { return same_entry(x, y); });
    });
}
