/*
 * Serves a source's bytes from a stdio stream or from a copy of text in memory; a null stream_
 * tells read and close that no file is open.
 */
#include "files/source_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>

std::optional<SourceFile> SourceFile::open(const std::string& name) {
    std::error_code error;
    // A directory opens for reading on some systems, but every read of it fails.
    if (std::filesystem::is_directory(name, error)) {
        errno = EISDIR;
        return std::nullopt;
    }
    std::FILE* stream = std::fopen(name.c_str(), "rb");
    if (stream == nullptr) {
        return std::nullopt;
    }
    SourceFile source(stream, name);
    struct stat status {};
    // A pipe, a device or a failed fstat leaves this false.
    source.too_large_ = ::fstat(::fileno(stream), &status) == 0 && S_ISREG(status.st_mode) &&
                        static_cast<uint64_t>(status.st_size) > kMaxSourceSize;
    return source;
}

std::optional<SourceFile> SourceFile::from_text(std::string_view text, const std::string& name) {
    SourceFile source(nullptr, name);
    source.text_.assign(text);
    return source;
}

std::size_t SourceFile::read(char* into, std::size_t size) {
    if (!stream_) {
        // read_ never passes the text's size, so the subtraction can't wrap: 10 bytes read by 8
        // give 8, 2, then 0.
        const std::size_t got = std::min(size, text_.size() - read_);
        std::copy_n(text_.data() + read_, got, into);
        read_ += got;
        return got;
    }
    // Cleared so that an older error isn't taken for this read's; EIO fills in where none is set,
    // since 0 means no failure.
    errno = 0;
    const std::size_t got = std::fread(into, 1, size, stream_.get());
    if (got < size && std::ferror(stream_.get()) != 0) {
        read_error_ = errno != 0 ? errno : EIO;
    }
    return got;
}

bool SourceFile::close() {
    if (!stream_) {
        return true;
    }
    // release empties stream_ first, so Closer can't close the stream again, even when fclose
    // fails.
    return std::fclose(stream_.release()) == 0;
}
