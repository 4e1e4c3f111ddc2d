// The outputs of a run, all or nothing. Each is written to a new file made beside its
// target; once the run has written every output, `commit` gives them their names
// together, keeping every earlier file until all are in place, so that a failure at
// any step puts every earlier file back. A failed run leaves every existing regular
// file as it was and no temporary file behind; so does a signal that ends it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "files/file_system.h"
#include "files/output_target.h"
#include "report/message.h"

// The lines a run prints when an output fails, however it fails: not created, not
// written whole, or not put in place.
using FailureLines = std::vector<const Message*>;

// Where text goes piece by piece: a writer hands an output its bytes through one.
using TextSink = std::function<void(std::string_view)>;

// The target has a 16-bit address space: no binary output may be larger than it.
inline constexpr std::size_t kMaxOutputSize = 65536;

// One output being written: to a new file beside its target, renamed onto the target
// when the run commits; or, for a device, a FIFO or a stream, to the target directly.
class OutputFile {
  public:
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile();

    const FailureLines& failure() const { return failure_; }
    // The output's name as the command line spells it.
    const std::string& name() const { return target_.name; }
    // The system's error number of the step that failed, or 0 while none has.
    int error() const { return error_; }

    // Writes all of `bytes`; false when the write failed.
    [[nodiscard]] bool write(std::string_view bytes);

    // Writes what is still held and closes the file; false when that or any write
    // failed, and the file made beside the target is removed then.
    [[nodiscard]] bool close();

  private:
    friend class OutputSet;
    OutputFile(FileSystem& files, OutputTarget target, FailureLines failure)
        : files_(files), target_(std::move(target)), failure_(std::move(failure)) {}

    [[nodiscard]] bool flush();
    void remove_temporary();
    // Keeps errno as the reason of the first step that failed.
    void note_error();

    FileSystem& files_;
    OutputTarget target_;
    FailureLines failure_;
    std::string temporary_;  // the file made beside the target; empty when written directly
    int kept_slot_ = -1;     // where a signal finds the temporary file
    std::string backup_;     // the earlier file's second name while the outputs are put in place
    bool backup_renamed_ = false;  // the earlier file was renamed to `backup_`, not linked
    std::string held_;             // bytes not yet written
    int descriptor_ = -1;
    int error_ = 0;
    bool failed_ = false;
    bool closed_ = false;
    bool placed_ = false;
};

// Every output of one run.
class OutputSet {
  public:
    explicit OutputSet(FileSystem& files) : files_(files) {}
    OutputSet(const OutputSet&) = delete;
    OutputSet& operator=(const OutputSet&) = delete;

    // Opens the output `target` for writing, with the lines that say it failed; none
    // when it can't be created. For an existing regular file that nothing can be made
    // beside, `beside_failure` receives the system's reason.
    OutputFile* create(const OutputTarget& target, FailureLines failure,
                       std::string& beside_failure);
    // The system's error number of the last create that gave none.
    int create_error() const { return create_error_; }

    // Puts every closed output in place, all or none; gives the first that could not
    // be put in place, with every output as it was, or none when all were.
    const OutputFile* commit();

  private:
    [[nodiscard]] bool keep_earlier(OutputFile& file);
    [[nodiscard]] bool place(OutputFile& file);
    void put_back(OutputFile& file);

    FileSystem& files_;
    std::vector<std::unique_ptr<OutputFile>> outputs_;
    int create_error_ = 0;
};
