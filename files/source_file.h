// A source opened for reading, closed when it ends; the name is kept as the
// command line spells it, for messages.
#pragma once

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// The most bytes a source may hold: far more than any source of a 64 KiB output needs,
// and a bound on what a run reads from a device or a pipe that never ends.
inline constexpr std::size_t kMaxSourceSize = std::size_t{64} * 1024 * 1024;

class SourceFile {
  public:
    // The named file, or none, with errno saying why, when it can't be opened for
    // reading (a directory included).
    static std::optional<SourceFile> open(const std::string& name);
    // A source holding `text`, read from memory, for builds that don't read from disk.
    static std::optional<SourceFile> from_text(std::string_view text, const std::string& name);

    const std::string& name() const { return name_; }
    // True when the system sized the source, when it was opened, above kMaxSourceSize:
    // such a source is refused before any of it is read.
    bool too_large() const { return too_large_; }

    // Reads up to `size` bytes; 0 at the end of the source or after a read error.
    std::size_t read(char* into, std::size_t size);
    // The system's error number of a read that failed, or 0 while none has.
    int read_error() const { return read_error_; }

    // Closes the source now; false when closing failed. Later calls do nothing.
    [[nodiscard]] bool close();

  private:
    struct Closer {
        void operator()(std::FILE* stream) const { std::fclose(stream); }
    };
    SourceFile(std::FILE* stream, std::string name) : stream_(stream), name_(std::move(name)) {}

    std::unique_ptr<std::FILE, Closer> stream_;  // none for a source held in memory
    std::string name_;
    std::string text_;  // a source held in memory, and how much of it was read
    std::size_t read_ = 0;
    bool too_large_ = false;
    int read_error_ = 0;
};
