/*
 * Carries out the output file operations with POSIX calls, turning each result into true or false
 * and leaving the reason in errno. The object keeps no state: make and open hand a descriptor to
 * the caller, who passes it back for the later steps and must close it.
 */
#include "files/file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace {

class SystemFileSystem final : public FileSystem {
  public:
    bool make(int directory, const std::string& name, mode_t mode, int& descriptor) override {
        // O_EXCL makes an existing name fail rather than be opened. The umask may clear bits of
        // the mode here, which fchmod in set_mode is not subject to.
        descriptor =
            ::openat(directory, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        return descriptor >= 0;
    }

    bool open(const std::string& path, int& descriptor) override {
        descriptor = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
        return descriptor >= 0;
    }

    bool write(int descriptor, const char* bytes, std::size_t size) override {
        // One call may take only part of the bytes: if 4 of 10 go out, the loop continues with the
        // other 6.
        while (size > 0) {
            const ssize_t wrote = ::write(descriptor, bytes, size);
            if (wrote < 0 && errno == EINTR) {
                continue;
            }
            if (wrote <= 0) {
                // A zero return sets no errno, so one is supplied for the caller to report.
                if (wrote == 0) {
                    errno = EIO;
                }
                return false;
            }
            bytes += wrote;
            size -= static_cast<std::size_t>(wrote);
        }
        return true;
    }

    bool set_mode(int descriptor, mode_t mode) override { return ::fchmod(descriptor, mode) == 0; }

    bool sync(int descriptor) override {
        // Devices, pipes and some file systems keep nothing to sync: that is no failure.
        return ::fsync(descriptor) == 0 || errno == EINVAL || errno == EROFS;
    }

    bool close(int descriptor) override { return ::close(descriptor) == 0; }

    // Unlike rename, this fails when `to` already exists.
    bool link(int directory, const std::string& from, const std::string& to) override {
        return ::linkat(directory, from.c_str(), directory, to.c_str(), 0) == 0;
    }

    bool rename(int directory, const std::string& from, const std::string& to) override {
        return ::renameat(directory, from.c_str(), directory, to.c_str()) == 0;
    }

    bool remove(int directory, const std::string& name) override {
        return ::unlinkat(directory, name.c_str(), 0) == 0;
    }
};

}  // namespace

FileSystem& system_file_system() {
    static SystemFileSystem system;
    return system;
}
