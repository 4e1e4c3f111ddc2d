// Binary output files: created anew or truncated, given exactly the buffer's
// bytes, then closed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class WriteResult {
    written,
    create_failed,
    write_failed,  // the partial file has been removed again
};

WriteResult write_binary_file(const std::string& name, const std::vector<uint8_t>& bytes);
