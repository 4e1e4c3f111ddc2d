// The outputs of a run, all or nothing: each is written aside, to a new temporary
// file in the directory of its target, and only once the run has written every
// output are they renamed onto their targets together. A failed run leaves every
// existing file as it was and no temporary file behind.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "io/message.h"

// The lines a run prints when an output fails, however it fails: not created, not
// written whole, or not put in place.
using FailureLines = std::vector<const Message*>;

// Where text goes piece by piece: a writer hands an output its bytes through one.
using TextSink = std::function<void(std::string_view)>;

// The target has a 16-bit address space: no output may be larger than it.
inline constexpr std::size_t kMaxOutputSize = 65536;

// One output being written. Where its bytes go:
// - a new temporary file beside the target (for a symbolic link, beside the link's
//   final target), renamed onto it when the run commits;
// - the target itself, when it exists and is no regular file (a device, a FIFO),
//   or when its directory admits no new file but the target may be written.
class OutputFile {
  public:
    enum class Mode { binary, text };

    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile();

    const FailureLines& failure() const { return failure_; }

    // Writes all of `bytes`; false when the write failed.
    [[nodiscard]] bool write(std::string_view bytes);

    // Closes the file; false when closing or any write failed, and the temporary
    // file is removed then.
    [[nodiscard]] bool close();

  private:
    friend class OutputSet;
    struct Closer {
        void operator()(std::FILE* stream) const { std::fclose(stream); }
    };
    OutputFile() = default;

    std::string name_;  // as the command line gives it
    FailureLines failure_;
    std::string target_;     // the file that receives the bytes
    std::string temporary_;  // where they are written until the commit; empty in place
    std::unique_ptr<std::FILE, Closer> stream_;
    bool failed_ = false;
    bool closed_ = false;
    bool committed_ = false;
};

// Every output of one run.
class OutputSet {
  public:
    OutputSet() = default;
    OutputSet(const OutputSet&) = delete;
    OutputSet& operator=(const OutputSet&) = delete;

    // Opens the output `name` for writing, with the lines that say it failed; none when
    // it can't be created.
    OutputFile* create(const std::string& name, OutputFile::Mode mode, FailureLines failure);

    // Puts every closed output in place, in the order they were created; gives the
    // first that could not be put in place, or none when all were.
    const OutputFile* commit();

  private:
    std::vector<std::unique_ptr<OutputFile>> files_;
};
