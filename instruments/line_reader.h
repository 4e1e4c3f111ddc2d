// Reads a source in lines of at most 255 characters, as the readers number them.
#pragma once

#include <cstdio>
#include <string>

class LineReader {
  public:
    static constexpr std::size_t kMaxPiece = 255;

    explicit LineReader(std::FILE* stream) : stream_(stream) {}

    // The next piece, up to and including a line feed; a CR LF pair reads as a
    // line feed. A longer line comes in several pieces. False at end of file.
    bool read_line(std::string& piece);

  private:
    int next_char();

    std::FILE* stream_;
};
