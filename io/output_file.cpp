#include "io/output_file.h"

#include <filesystem>
#include <random>

namespace fs = std::filesystem;

namespace {

// The file a name finally stands for: symbolic links followed to their last target,
// also when that target does not exist yet.
fs::path final_target(const fs::path& name) {
    fs::path path = name;
    std::error_code error;
    // Links may form a loop: give up where the system would.
    for (int hops = 0; hops < 40 && fs::is_symlink(fs::symlink_status(path, error)); ++hops) {
        const fs::path next = fs::read_symlink(path, error);
        if (error) {
            break;
        }
        path = next.is_absolute() ? next : path.parent_path() / next;
    }
    return path;
}

// A new, empty file beside `target`, created exclusively; none when the directory
// admits no new file.
std::optional<std::pair<std::string, std::FILE*>> create_temporary(const fs::path& target,
                                                                   OutputFile::Mode mode) {
    // Seeded once: opening the system's random device for every output costs more
    // than the names need; the exclusive create makes any name safe.
    static std::minstd_rand random{std::random_device{}()};
    const fs::path directory = target.parent_path();
    for (int attempt = 0; attempt < 16; ++attempt) {
        const fs::path name =
            directory / ("." + target.filename().string() + ".bvxc-" + std::to_string(random()));
        std::FILE* stream =
            std::fopen(name.c_str(), mode == OutputFile::Mode::binary ? "wbx" : "wx");
        if (stream != nullptr) {
            return std::make_pair(name.string(), stream);
        }
        std::error_code error;
        if (!fs::exists(name, error)) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

}  // namespace

OutputFile::~OutputFile() {
    stream_.reset();
    if (!temporary_.empty() && !committed_) {
        std::remove(temporary_.c_str());
    }
}

bool OutputFile::write(std::string_view bytes) {
    const bool wrote =
        stream_ && std::fwrite(bytes.data(), 1, bytes.size(), stream_.get()) == bytes.size();
    failed_ = failed_ || !wrote;
    return wrote;
}

bool OutputFile::close() {
    if (stream_) {
        failed_ = std::fclose(stream_.release()) != 0 || failed_;
    }
    closed_ = true;
    if (failed_ && !temporary_.empty()) {
        std::remove(temporary_.c_str());
        temporary_.clear();
    }
    return !failed_;
}

OutputFile* OutputSet::create(const std::string& name, OutputFile::Mode mode,
                              FailureLines failure) {
    files_.push_back(std::unique_ptr<OutputFile>(new OutputFile()));
    OutputFile& file = *files_.back();
    file.failure_ = std::move(failure);
    const fs::path target = final_target(name);
    file.target_ = target.string();
    std::error_code error;
    const fs::file_status status = fs::status(target, error);
    const bool exists = fs::exists(status);
    if (!exists || fs::is_regular_file(status)) {
        if (auto temporary = create_temporary(target, mode)) {
            file.temporary_ = temporary->first;
            file.stream_.reset(temporary->second);
            // A replaced output keeps its permission bits; a new one has the default ones.
            if (exists) {
                fs::permissions(file.temporary_, status.permissions(), fs::perm_options::replace,
                                error);
            }
            return &file;
        }
        if (!exists) {
            files_.pop_back();
            return nullptr;
        }
    }
    // A device or FIFO, or a target whose directory admits no new file: written in place.
    std::FILE* stream =
        std::fopen(file.target_.c_str(), mode == OutputFile::Mode::binary ? "wb" : "w");
    if (stream == nullptr) {
        files_.pop_back();
        return nullptr;
    }
    file.stream_.reset(stream);
    return &file;
}

const OutputFile* OutputSet::commit() {
    for (const std::unique_ptr<OutputFile>& file : files_) {
        if (file->temporary_.empty()) {
            continue;
        }
        if (!file->closed_ || file->failed_ ||
            std::rename(file->temporary_.c_str(), file->target_.c_str()) != 0) {
            return file.get();
        }
        file->committed_ = true;
    }
    return nullptr;
}
