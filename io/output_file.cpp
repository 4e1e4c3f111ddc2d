#include "io/output_file.h"

std::optional<OutputFile> OutputFile::create(const std::string& name, Mode mode) {
    std::FILE* stream = std::fopen(name.c_str(), mode == Mode::binary ? "wb" : "w");
    if (stream == nullptr) {
        return std::nullopt;
    }
    return OutputFile(stream, name);
}

bool OutputFile::write(std::string_view bytes) {
    const bool wrote =
        stream_ && std::fwrite(bytes.data(), 1, bytes.size(), stream_.get()) == bytes.size();
    failed_ = failed_ || !wrote;
    return wrote;
}

bool OutputFile::close() {
    if (!stream_) {
        return !failed_;
    }
    const bool closed = std::fclose(stream_.release()) == 0;
    if (failed_ || !closed) {
        failed_ = true;
        std::remove(name_.c_str());
    }
    return !failed_;
}

bool write_binary_file(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::optional<OutputFile> file = OutputFile::create(name, OutputFile::Mode::binary);
    if (!file) {
        return false;
    }
    const std::string_view view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    const bool wrote = file->write(view);
    return file->close() && wrote;
}
