// The outputs of a run, all or nothing: the one way a program writes files.
//
// A program names its outputs and its sources once, before it reads anything:
// `OutputSet::prepare` resolves every output, refuses an output that is one of the
// sources or another output, and opens each output's directory once. The program then
// writes each output through `open` (or all at once through `write_all`), and
// `commit` gives the outputs their names together. Each output is written to a new
// file made beside its target; while the outputs are put in place every earlier file
// is kept under a second name, so that a failure at any step puts every earlier file
// back. A failed run leaves every existing regular file as it was and no temporary
// file behind; so does a signal that ends it. Every failure is an `OutputProblem`,
// which the program reports in its own words (files/output_report.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/file_system.h"
#include "files/output_target.h"
#include "report/expected.h"

// Where text goes piece by piece: a writer hands an output its bytes through one.
using TextSink = std::function<void(std::string_view)>;

// The target has a 16-bit address space: no binary output may be larger than it.
inline constexpr std::size_t kMaxOutputSize = 65536;

// Why an output set can't be made, or an output can't be written or put in place.
struct OutputProblem {
    enum class Step {
        resolve,            // the system can't resolve the name
        overwrites_source,  // the output is the same file as a source
        same_file,          // two outputs name one file: `output` is the later
        another_users,      // a file of another user in a sticky directory: no rename allowed
        make_beside,        // no file can be made beside an existing output
        create,             // the output can't be made or opened
        write,              // writing, syncing or closing the output failed
        keep_earlier,       // the earlier file can't be kept under a second name
        no_longer_file,     // the output became something other than a regular file
        put_in_place,       // the new file can't take the output's name
    };
    Step step = Step::create;
    std::size_t output = 0;  // which output, in the order `prepare` was given them
    std::string name;        // the output's name as the program was given it
    int error = 0;           // the system's error number, where the step has one
};

class OutputSet;
class OutputDirectory;

// One output being written: to a new file beside its target, renamed onto the target
// when the set commits; or, for a device, a FIFO or a stream, to the target directly.
class OutputFile {
  public:
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile();

    // The output's name as the program was given it.
    const std::string& name() const { return target_.name; }

    // Writes all of `bytes`; false when this or an earlier write failed.
    [[nodiscard]] bool write(std::string_view bytes);

    // Writes what is still held and closes the file; the problem when that or any
    // write failed, and the file made beside the target is removed then.
    [[nodiscard]] std::optional<OutputProblem> close();

  private:
    friend class OutputSet;
    OutputFile(FileSystem& files, const OutputTarget& target, std::size_t index,
               std::shared_ptr<OutputDirectory> directory)
        : files_(files), target_(target), index_(index), directory_(std::move(directory)) {}

    [[nodiscard]] bool flush();
    void remove_temporary();
    // Keeps errno as the reason of the first step that failed.
    void note_error();
    OutputProblem problem(OutputProblem::Step step) const;
    int directory_descriptor() const;

    FileSystem& files_;
    const OutputTarget& target_;
    std::size_t index_;
    std::shared_ptr<OutputDirectory> directory_;  // none for devices and streams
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
    // The outputs named `outputs`, resolved and checked against each other and against
    // `sources` before anything is read or made; or the first problem: a name that
    // can't be resolved, an output that is a source or another output, an earlier file
    // that no rename may replace.
    static Expected<OutputSet, OutputProblem> prepare(const std::vector<std::string>& outputs,
                                                      const std::vector<std::string>& sources,
                                                      FileSystem& files = system_file_system());

    OutputSet(OutputSet&&) noexcept;
    OutputSet& operator=(OutputSet&&) = delete;
    OutputSet(const OutputSet&) = delete;
    OutputSet& operator=(const OutputSet&) = delete;
    ~OutputSet();

    std::size_t size() const { return targets_.size(); }
    const OutputTarget& target(std::size_t output) const { return *targets_[output]; }
    // The output of that name as `prepare` was given it, or none.
    std::optional<std::size_t> find(std::string_view name) const;

    // The bytes of the existing regular file that the output would replace, at most
    // `limit` + 1 of them (so that a larger file shows itself); none, with errno, when
    // it can't be read. For a program that replaces only a file of its own kind.
    std::optional<std::string> earlier_bytes(std::size_t output, std::size_t limit) const;

    // Opens `output` for writing.
    Expected<OutputFile*, OutputProblem> open(std::size_t output);

    // Puts every output in place, all or none: none when all are, or the problem of
    // the first that could not be, with every output as it was.
    std::optional<OutputProblem> commit();

    // Writes each output with its bytes, in order, and commits: none when every output
    // is in place, or the first problem, with every output as it was.
    std::optional<OutputProblem> write_all(const std::vector<std::string_view>& bytes);

  private:
    explicit OutputSet(FileSystem& files) : files_(files) {}

    void lock_directories();
    void unlock_directories();
    [[nodiscard]] std::optional<OutputProblem> keep_earlier(OutputFile& file);
    [[nodiscard]] bool place(OutputFile& file);
    void put_back(OutputFile& file);

    FileSystem& files_;
    // Stable places: each OutputFile refers to its target.
    std::vector<std::unique_ptr<OutputTarget>> targets_;
    std::vector<std::shared_ptr<OutputDirectory>>
        directories_;  // per target; none: written directly
    std::vector<std::shared_ptr<OutputDirectory>> lock_order_;  // each directory once, in order
    std::vector<std::unique_ptr<OutputFile>> outputs_;
    bool locked_ = false;
};
