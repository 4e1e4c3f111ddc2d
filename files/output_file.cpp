#include "files/output_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

#include "files/signal_cleanup.h"

namespace {

// Bytes are handed to the system in pieces of this size: a listing comes line by line.
constexpr std::size_t kWritePiece = 1 << 16;

// A new name in `directory` for a file of the run's own: short and of one length, so
// that it fits wherever the output's own name does.
std::string temporary_name(const std::string& directory) {
    // Seeded once: the exclusive create makes any name safe, the seed only makes a
    // clash with another run unlikely.
    static std::minstd_rand random{std::random_device{}()};
    static constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string name = ".bvxc-";
    for (int i = 0; i < 6; ++i) {
        name += kLetters[random() % kLetters.size()];
    }
    return directory.ends_with('/') ? directory + name : directory + "/" + name;
}

bool name_is_free(const std::string& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) != 0 && errno == ENOENT;
}

constexpr int kNameAttempts = 64;

}  // namespace

OutputFile::~OutputFile() {
    if (descriptor_ >= 0 && target_.kind != OutputTarget::Kind::stream) {
        (void)files_.close(descriptor_);
    }
    remove_temporary();
}

void OutputFile::remove_temporary() {
    if (temporary_.empty()) {
        return;
    }
    (void)files_.remove(temporary_);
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

bool OutputFile::close() {
    if (closed_) {
        return !failed_;
    }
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
    return !failed_;
}

OutputFile* OutputSet::create(const OutputTarget& target, FailureLines failure,
                              std::string& beside_failure) {
    auto file = std::unique_ptr<OutputFile>(new OutputFile(files_, target, std::move(failure)));
    switch (target.kind) {
        case OutputTarget::Kind::stream:
            // What the run printed before comes first on the stream.
            std::fflush(nullptr);
            file->descriptor_ = target.descriptor;
            break;
        case OutputTarget::Kind::other:
            if (!files_.open(target.path, file->descriptor_)) {
                create_error_ = errno;
                return nullptr;
            }
            break;
        case OutputTarget::Kind::absent:
        case OutputTarget::Kind::regular: {
            // No signal may come between making the file and keeping its name.
            const SignalHold hold;
            bool made = false;
            for (int attempt = 0; attempt < kNameAttempts && !made; ++attempt) {
                const std::string name = temporary_name(target.directory);
                made = files_.make(name, 0666, file->descriptor_);
                if (made) {
                    file->temporary_ = name;
                    file->kept_slot_ = keep_temporary(file->temporary_);
                } else if (errno != EEXIST) {
                    break;
                }
            }
            // A replaced output keeps its permission bits; a new one has the default ones.
            const bool ready = made && (target.kind == OutputTarget::Kind::absent ||
                                        files_.set_mode(file->descriptor_, target.permissions));
            if (!ready) {
                const int reason = errno;
                create_error_ = reason;
                if (target.kind == OutputTarget::Kind::regular) {
                    beside_failure = std::strerror(reason);
                }
                return nullptr;
            }
            break;
        }
    }
    outputs_.push_back(std::move(file));
    return outputs_.back().get();
}

bool OutputSet::keep_earlier(OutputFile& file) {
    // A second name keeps the earlier file whole while the new one takes its name;
    // where the file system has no second names, the earlier file moves aside instead.
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const std::string name = temporary_name(file.target_.directory);
        if (files_.link(file.target_.path, name)) {
            file.backup_ = name;
            return true;
        }
        if (errno != EEXIST) {
            break;
        }
    }
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const std::string name = temporary_name(file.target_.directory);
        if (name_is_free(name)) {
            if (!files_.rename(file.target_.path, name)) {
                return false;
            }
            file.backup_ = name;
            file.backup_renamed_ = true;
            return true;
        }
    }
    return false;
}

bool OutputSet::place(OutputFile& file) {
    if (!files_.rename(file.temporary_, file.target_.path)) {
        return false;
    }
    forget_temporary(file.kept_slot_);
    file.kept_slot_ = -1;
    file.temporary_.clear();
    file.placed_ = true;
    return true;
}

void OutputSet::put_back(OutputFile& file) {
    const std::string& path = file.target_.path;
    if (file.placed_) {
        // The new file holds the output's name: the earlier one takes it back, or a
        // new output goes.
        (void)(file.backup_.empty() ? files_.remove(path) : files_.rename(file.backup_, path));
        file.placed_ = false;
    } else if (!file.backup_.empty()) {
        (void)(file.backup_renamed_ ? files_.rename(file.backup_, path)
                                    : files_.remove(file.backup_));
    }
    file.backup_.clear();
    file.remove_temporary();
}

const OutputFile* OutputSet::commit() {
    // A signal now would leave some outputs new and some earlier: it waits until every
    // output is in place or every earlier one is back.
    const SignalHold hold;
    for (const std::unique_ptr<OutputFile>& file : outputs_) {
        if (!file->closed_ || file->failed_) {
            return file.get();
        }
    }
    const auto put_back_all = [this] {
        for (auto file = outputs_.rbegin(); file != outputs_.rend(); ++file) {
            put_back(**file);
        }
    };
    for (const std::unique_ptr<OutputFile>& file : outputs_) {
        if (file->target_.kind == OutputTarget::Kind::regular && !keep_earlier(*file)) {
            file->note_error();
            put_back_all();
            return file.get();
        }
    }
    for (const std::unique_ptr<OutputFile>& file : outputs_) {
        if (!file->temporary_.empty() && !place(*file)) {
            file->note_error();
            put_back_all();
            return file.get();
        }
    }
    for (const std::unique_ptr<OutputFile>& file : outputs_) {
        if (!file->backup_.empty()) {
            // Every output is in place: a second name that stays is all a failure here
            // leaves, and the run has still made every output.
            (void)files_.remove(file->backup_);
            file->backup_.clear();
        }
    }
    return nullptr;
}
