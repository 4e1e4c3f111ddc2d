// Every file operation that putting outputs in place takes, behind one small
// interface: the run uses the system's, and a test can make any one of them fail
// to show that a failed run changes no output. Names are taken relative to the
// output's directory, opened once when the outputs are prepared, so that a directory
// renamed during the run still receives its outputs and loses no file.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

// Each operation gives true on success, or false with errno saying why.
class FileSystem {
  public:
    virtual ~FileSystem() = default;

    // Creates `name` in `directory`, which must not hold it yet, for writing;
    // `descriptor` receives it.
    [[nodiscard]] virtual bool make(int directory, const std::string& name, mode_t mode,
                                    int& descriptor) = 0;
    // Opens an existing file that is no regular file (a device, a FIFO) for writing.
    [[nodiscard]] virtual bool open(const std::string& path, int& descriptor) = 0;
    // Writes all of `size` bytes.
    [[nodiscard]] virtual bool write(int descriptor, const char* bytes, std::size_t size) = 0;
    // Gives a made file the permission bits of the output it replaces.
    [[nodiscard]] virtual bool set_mode(int descriptor, mode_t mode) = 0;
    // Puts the written bytes on the disk before the file takes an output's place.
    [[nodiscard]] virtual bool sync(int descriptor) = 0;
    [[nodiscard]] virtual bool close(int descriptor) = 0;
    // A second name `to` for the file `from`, both in `directory`.
    [[nodiscard]] virtual bool link(int directory, const std::string& from,
                                    const std::string& to) = 0;
    // Gives `from` the name `to` in `directory`, replacing what `to` named.
    [[nodiscard]] virtual bool rename(int directory, const std::string& from,
                                      const std::string& to) = 0;
    [[nodiscard]] virtual bool remove(int directory, const std::string& name) = 0;
};

// The system's own file operations.
FileSystem& system_file_system();
