#include "files/output_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <random>
#include <tuple>

#include "files/signal_cleanup.h"

// A directory that outputs are made in, opened once for the whole run: every file of
// the run's own is made, renamed and removed relative to it.
class OutputDirectory {
  public:
    explicit OutputDirectory(int descriptor) : descriptor_(descriptor) {
        struct stat status {};
        if (descriptor_ >= 0 && ::fstat(descriptor_, &status) == 0) {
            device_ = status.st_dev;
            inode_ = status.st_ino;
            mode_ = status.st_mode;
            owner_ = status.st_uid;
        }
    }
    ~OutputDirectory() {
        if (descriptor_ >= 0) {
            ::close(descriptor_);
        }
    }
    OutputDirectory(const OutputDirectory&) = delete;
    OutputDirectory& operator=(const OutputDirectory&) = delete;

    int descriptor() const { return descriptor_; }
    auto identity() const { return std::tuple(device_, inode_); }
    bool sticky() const { return (mode_ & S_ISVTX) != 0; }
    uid_t owner() const { return owner_; }

  private:
    int descriptor_;
    dev_t device_ = 0;
    ino_t inode_ = 0;
    mode_t mode_ = 0;
    uid_t owner_ = 0;
};

namespace {

// Bytes are handed to the system in pieces of this size: a listing comes line by line.
constexpr std::size_t kWritePiece = 1 << 16;

// A new name for a file of the run's own: short and of one length, so that it fits
// wherever the output's own name does.
std::string temporary_name() {
    // Seeded once: the exclusive create makes any name safe, the seed only makes a
    // clash with another run unlikely.
    static std::minstd_rand random{std::random_device{}()};
    static constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string name = ".bvxc-";
    for (int i = 0; i < 6; ++i) {
        name += kLetters[random() % kLetters.size()];
    }
    return name;
}

// What the name `leaf` of `directory` holds now: a regular file, nothing, or something
// else; errno says why for the last.
enum class Entry { regular, none, other };

Entry entry_now(int directory, const std::string& leaf) {
    struct stat status {};
    if (::fstatat(directory, leaf.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
        return errno == ENOENT ? Entry::none : Entry::other;
    }
    if (!S_ISREG(status.st_mode)) {
        errno = EISDIR;
        return Entry::other;
    }
    return Entry::regular;
}

constexpr int kNameAttempts = 64;

}  // namespace

OutputFile::~OutputFile() {
    if (descriptor_ >= 0 && target_.kind != OutputTarget::Kind::stream) {
        (void)files_.close(descriptor_);
    }
    remove_temporary();
}

int OutputFile::directory_descriptor() const {
    return directory_ ? directory_->descriptor() : -1;
}

OutputProblem OutputFile::problem(OutputProblem::Step step) const {
    return {step, index_, target_.name, error_ != 0 ? error_ : EIO};
}

void OutputFile::remove_temporary() {
    if (temporary_.empty()) {
        return;
    }
    (void)files_.remove(directory_descriptor(), temporary_);
    forget_temporary(kept_slot_);
    kept_slot_ = -1;
    temporary_.clear();
}

void OutputFile::note_error() {
    if (error_ == 0) {
        error_ = errno != 0 ? errno : EIO;
    }
}

bool OutputFile::flush() {
    if (!failed_ && !held_.empty()) {
        failed_ = !files_.write(descriptor_, held_.data(), held_.size());
        if (failed_) {
            note_error();
        }
    }
    held_.clear();
    return !failed_;
}

bool OutputFile::write(std::string_view bytes) {
    if (failed_ || closed_) {
        failed_ = true;
        return false;
    }
    if (held_.size() + bytes.size() < kWritePiece) {
        held_ += bytes;
        return true;
    }
    // A large piece goes to the system as it is, after what is held.
    if (!flush() || !files_.write(descriptor_, bytes.data(), bytes.size())) {
        note_error();
        failed_ = true;
    }
    return !failed_;
}

std::optional<OutputProblem> OutputFile::close() {
    if (!closed_) {
        closed_ = true;
        (void)flush();
        if (!temporary_.empty() && !failed_ && !files_.sync(descriptor_)) {
            note_error();
            failed_ = true;
        }
        if (target_.kind != OutputTarget::Kind::stream && !files_.close(descriptor_)) {
            note_error();
            failed_ = true;
        }
        descriptor_ = -1;
        if (failed_) {
            remove_temporary();
        }
    }
    if (failed_) {
        return problem(OutputProblem::Step::write);
    }
    return std::nullopt;
}

Expected<OutputSet, OutputProblem> OutputSet::prepare(const std::vector<std::string>& outputs,
                                                      const std::vector<std::string>& sources,
                                                      FileSystem& files) {
    OutputSet set(files);
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        std::optional<OutputTarget> target = resolve_output(outputs[i]);
        if (!target) {
            return Unexpected{OutputProblem{OutputProblem::Step::resolve, i, outputs[i], errno}};
        }
        set.targets_.push_back(std::make_unique<OutputTarget>(std::move(*target)));
    }
    std::vector<FileIdentity> source_files;
    for (const std::string& source : sources) {
        source_files.push_back(identify_file(source));
    }
    for (std::size_t i = 0; i < set.targets_.size(); ++i) {
        const OutputTarget& target = *set.targets_[i];
        for (const FileIdentity& source : source_files) {
            if (same_file(target.identity, source)) {
                return Unexpected{
                    OutputProblem{OutputProblem::Step::overwrites_source, i, target.name, 0}};
            }
        }
    }
    for (std::size_t later = 1; later < set.targets_.size(); ++later) {
        for (std::size_t earlier = 0; earlier < later; ++earlier) {
            if (same_file(set.targets_[later]->identity, set.targets_[earlier]->identity)) {
                return Unexpected{OutputProblem{OutputProblem::Step::same_file, later,
                                                set.targets_[later]->name, 0}};
            }
        }
    }
    // Each directory is opened once, and one opened under two names is one: the lock
    // on it is taken once.
    for (const std::unique_ptr<OutputTarget>& target : set.targets_) {
        std::shared_ptr<OutputDirectory> directory;
        if (target->kind == OutputTarget::Kind::absent ||
            target->kind == OutputTarget::Kind::regular) {
            directory = std::make_shared<OutputDirectory>(
                ::open(target->directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            for (const std::shared_ptr<OutputDirectory>& known : set.lock_order_) {
                if (directory->descriptor() >= 0 && known->identity() == directory->identity()) {
                    directory = known;
                }
            }
            if (directory->descriptor() >= 0 &&
                std::find(set.lock_order_.begin(), set.lock_order_.end(), directory) ==
                    set.lock_order_.end()) {
                set.lock_order_.push_back(directory);
            }
        }
        set.directories_.push_back(std::move(directory));
    }
    std::sort(set.lock_order_.begin(), set.lock_order_.end(),
              [](const auto& a, const auto& b) { return a->identity() < b->identity(); });
    // In a sticky directory only the file's owner, the directory's and the system's
    // may rename a file or give its name to another: found out before anything is made.
    for (std::size_t i = 0; i < set.targets_.size(); ++i) {
        const OutputTarget& target = *set.targets_[i];
        const OutputDirectory* directory = set.directories_[i].get();
        const uid_t user = ::geteuid();
        if (target.kind == OutputTarget::Kind::regular && directory != nullptr &&
            directory->descriptor() >= 0 && directory->sticky() && user != 0 &&
            user != target.owner && user != directory->owner()) {
            return Unexpected{
                OutputProblem{OutputProblem::Step::another_users, i, target.name, EPERM}};
        }
    }
    return set;
}

OutputSet::OutputSet(OutputSet&& other) noexcept
    : files_(other.files_),
      targets_(std::move(other.targets_)),
      directories_(std::move(other.directories_)),
      lock_order_(std::move(other.lock_order_)),
      outputs_(std::move(other.outputs_)),
      locked_(other.locked_) {
    other.locked_ = false;
}

OutputSet::~OutputSet() {
    outputs_.clear();
    unlock_directories();
}

std::optional<std::size_t> OutputSet::find(std::string_view name) const {
    for (std::size_t i = 0; i < targets_.size(); ++i) {
        if (targets_[i]->name == name) {
            return i;
        }
    }
    return std::nullopt;
}

std::optional<std::string> OutputSet::earlier_bytes(std::size_t output, std::size_t limit) const {
    const OutputDirectory* directory = directories_[output].get();
    if (targets_[output]->kind != OutputTarget::Kind::regular || directory == nullptr) {
        errno = EINVAL;
        return std::nullopt;
    }
    const int descriptor = ::openat(directory->descriptor(), targets_[output]->leaf.c_str(),
                                    O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (descriptor < 0) {
        return std::nullopt;
    }
    std::string bytes;
    char piece[1 << 14];
    while (bytes.size() <= limit) {
        const ssize_t got = ::read(descriptor, piece, sizeof piece);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            const int reason = errno;
            ::close(descriptor);
            errno = reason;
            return std::nullopt;
        }
        if (got == 0) {
            break;
        }
        bytes.append(piece, std::min(static_cast<std::size_t>(got), limit + 1 - bytes.size()));
    }
    ::close(descriptor);
    return bytes;
}

void OutputSet::lock_directories() {
    if (locked_) {
        return;
    }
    locked_ = true;
    // Runs that write into the same directories wait for each other from the first
    // file made to the end of the commit; taken in one order, no two runs wait on each
    // other. A file system without such locks is written without.
    for (const std::shared_ptr<OutputDirectory>& directory : lock_order_) {
        while (::flock(directory->descriptor(), LOCK_EX) != 0 && errno == EINTR) {
        }
    }
}

void OutputSet::unlock_directories() {
    if (!locked_) {
        return;
    }
    locked_ = false;
    for (const std::shared_ptr<OutputDirectory>& directory : lock_order_) {
        (void)::flock(directory->descriptor(), LOCK_UN);
    }
}

Expected<OutputFile*, OutputProblem> OutputSet::open(std::size_t output) {
    const OutputTarget& target = *targets_[output];
    auto file =
        std::unique_ptr<OutputFile>(new OutputFile(files_, target, output, directories_[output]));
    const auto failed = [&](OutputProblem::Step step) -> Expected<OutputFile*, OutputProblem> {
        file->note_error();
        return Unexpected{file->problem(step)};
    };
    switch (target.kind) {
        case OutputTarget::Kind::stream:
            // What the run printed before comes first on the stream.
            std::fflush(nullptr);
            file->descriptor_ = target.descriptor;
            break;
        case OutputTarget::Kind::other:
            if (!files_.open(target.path, file->descriptor_)) {
                return failed(OutputProblem::Step::create);
            }
            break;
        case OutputTarget::Kind::absent:
        case OutputTarget::Kind::regular: {
            const int directory = file->directory_descriptor();
            if (directory < 0) {
                errno = ENOENT;
                return failed(target.kind == OutputTarget::Kind::regular
                                  ? OutputProblem::Step::make_beside
                                  : OutputProblem::Step::create);
            }
            lock_directories();
            // No signal may come between making the file and keeping its name.
            const SignalHold hold;
            bool made = false;
            for (int attempt = 0; attempt < kNameAttempts && !made; ++attempt) {
                const std::string name = temporary_name();
                made = files_.make(directory, name, 0666, file->descriptor_);
                if (made) {
                    file->temporary_ = name;
                    file->kept_slot_ = keep_temporary(directory, file->temporary_);
                } else if (errno != EEXIST) {
                    break;
                }
            }
            if (!made) {
                return failed(target.kind == OutputTarget::Kind::regular
                                  ? OutputProblem::Step::make_beside
                                  : OutputProblem::Step::create);
            }
            // A replaced output keeps its permission bits, where the file system keeps
            // any; a new one has the default ones.
            if (target.kind == OutputTarget::Kind::regular &&
                !files_.set_mode(file->descriptor_, target.permissions) && errno != EPERM &&
                errno != ENOTSUP && errno != EOPNOTSUPP) {
                return failed(OutputProblem::Step::make_beside);
            }
            break;
        }
    }
    outputs_.push_back(std::move(file));
    return outputs_.back().get();
}

std::optional<OutputProblem> OutputSet::keep_earlier(OutputFile& file) {
    const int directory = file.directory_descriptor();
    const std::string& leaf = file.target_.leaf;
    // What the output's name holds now, not when the run began: a file another run
    // has put there is kept as well, one removed meanwhile needs no keeping, and one
    // that became a directory or a link is no output to replace.
    switch (entry_now(directory, leaf)) {
        case Entry::none:
            return std::nullopt;
        case Entry::other:
            file.note_error();
            return file.problem(OutputProblem::Step::no_longer_file);
        case Entry::regular:
            break;
    }
    // A second name keeps the earlier file whole while the new one takes its name;
    // where the file system has no second names, the earlier file moves aside instead.
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const std::string name = temporary_name();
        if (files_.link(directory, leaf, name)) {
            file.backup_ = name;
            return std::nullopt;
        }
        if (errno == ENOENT) {
            return std::nullopt;
        }
        if (errno != EEXIST) {
            break;
        }
    }
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const std::string name = temporary_name();
        if (entry_now(directory, name) == Entry::none) {
            if (!files_.rename(directory, leaf, name)) {
                if (errno == ENOENT) {
                    return std::nullopt;
                }
                file.note_error();
                return file.problem(OutputProblem::Step::keep_earlier);
            }
            file.backup_ = name;
            file.backup_renamed_ = true;
            return std::nullopt;
        }
    }
    file.note_error();
    return file.problem(OutputProblem::Step::keep_earlier);
}

bool OutputSet::place(OutputFile& file) {
    if (!files_.rename(file.directory_descriptor(), file.temporary_, file.target_.leaf)) {
        return false;
    }
    forget_temporary(file.kept_slot_);
    file.kept_slot_ = -1;
    file.temporary_.clear();
    file.placed_ = true;
    return true;
}

void OutputSet::put_back(OutputFile& file) {
    const int directory = file.directory_descriptor();
    const std::string& leaf = file.target_.leaf;
    if (file.placed_) {
        // The new file holds the output's name: the earlier one takes it back, or a
        // new output goes.
        (void)(file.backup_.empty() ? files_.remove(directory, leaf)
                                    : files_.rename(directory, file.backup_, leaf));
        file.placed_ = false;
    } else if (!file.backup_.empty()) {
        (void)(file.backup_renamed_ ? files_.rename(directory, file.backup_, leaf)
                                    : files_.remove(directory, file.backup_));
    }
    file.backup_.clear();
    file.remove_temporary();
}

std::optional<OutputProblem> OutputSet::commit() {
    std::optional<OutputProblem> problem;
    {
        // A signal now would leave some outputs new and some earlier: it waits until
        // every output is in place or every earlier one is back.
        const SignalHold hold;
        for (const std::unique_ptr<OutputFile>& file : outputs_) {
            if (!file->closed_ || file->failed_) {
                problem = file->problem(OutputProblem::Step::write);
                break;
            }
        }
        for (auto file = outputs_.begin(); !problem && file != outputs_.end(); ++file) {
            if (!(*file)->temporary_.empty()) {
                problem = keep_earlier(**file);
            }
        }
        for (auto file = outputs_.begin(); !problem && file != outputs_.end(); ++file) {
            if (!(*file)->temporary_.empty() && !place(**file)) {
                (*file)->note_error();
                problem = (*file)->problem(OutputProblem::Step::put_in_place);
            }
        }
        if (problem) {
            for (auto file = outputs_.rbegin(); file != outputs_.rend(); ++file) {
                put_back(**file);
            }
        } else {
            for (const std::unique_ptr<OutputFile>& file : outputs_) {
                if (!file->backup_.empty()) {
                    // Every output is in place: a second name that stays is all a
                    // failure here leaves, and the run has still made every output.
                    (void)files_.remove(file->directory_descriptor(), file->backup_);
                    file->backup_.clear();
                }
            }
        }
    }
    unlock_directories();
    return problem;
}

std::optional<OutputProblem> OutputSet::write_all(const std::vector<std::string_view>& bytes) {
    for (std::size_t i = 0; i < targets_.size(); ++i) {
        Expected<OutputFile*, OutputProblem> file = open(i);
        if (!file) {
            return file.error();
        }
        (void)(*file)->write(i < bytes.size() ? bytes[i] : std::string_view());
        if (std::optional<OutputProblem> problem = (*file)->close()) {
            return problem;
        }
    }
    return commit();
}
