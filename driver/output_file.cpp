#include "driver/output_file.h"

#include <cstdio>

WriteResult write_binary_file(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::FILE* file = std::fopen(name.c_str(), "wb");
    if (file == nullptr) {
        return WriteResult::create_failed;
    }
    const bool wrote = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const bool closed = std::fclose(file) == 0;
    if (!wrote || !closed) {
        // A cut-off image would load as garbage; better no file than a corrupt one.
        std::remove(name.c_str());
        return WriteResult::write_failed;
    }
    return WriteResult::written;
}
