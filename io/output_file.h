// Output files: created anew or truncated, given exactly the bytes written,
// then closed. A file whose bytes could not all be written is removed again:
// a cut-off output would load as garbage, and no file is better than a corrupt one.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The target has a 16-bit address space: no output may be larger than it.
inline constexpr std::size_t kMaxOutputSize = 65536;

class OutputFile {
  public:
    enum class Mode { binary, text };

    // The file, created or truncated for writing; none when that fails.
    static std::optional<OutputFile> create(const std::string& name, Mode mode);

    // Writes all of `bytes`; false when the write failed.
    [[nodiscard]] bool write(std::string_view bytes);

    // Closes the file; false, with the file removed, when closing or any write failed.
    [[nodiscard]] bool close();

  private:
    struct Closer {
        void operator()(std::FILE* stream) const { std::fclose(stream); }
    };
    OutputFile(std::FILE* stream, std::string name) : stream_(stream), name_(std::move(name)) {}

    std::unique_ptr<std::FILE, Closer> stream_;
    std::string name_;
    bool failed_ = false;
};

// Creates `name`, writes the whole buffer in one write and closes it; false on any failure.
[[nodiscard]] bool write_binary_file(const std::string& name, const std::vector<uint8_t>& bytes);
