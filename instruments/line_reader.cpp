/*
 * Splits a stdio stream into pieces that end at a line feed or at 255 characters, turning CR LF
 * into one line feed on the way.
 */
#include "instruments/line_reader.h"

int LineReader::next_char() {
    const int c = std::getc(stream_);
    if (c != '\r') {
        return c;
    }
    const int after = std::getc(stream_);
    if (after == '\n') {
        return '\n';
    }
    // A CR before anything else stays a character, and the one read ahead goes back.
    if (after != EOF) {
        std::ungetc(after, stream_);
    }
    return '\r';
}

bool LineReader::read_line(std::string& piece) {
    piece.clear();
    while (piece.size() < kMaxPiece) {
        const int c = next_char();
        if (c == EOF) {
            break;
        }
        piece.push_back(static_cast<char>(c));
        if (c == '\n') {
            break;
        }
    }
    // Empty only at end of file, since a blank line still holds its line feed.
    return !piece.empty();
}
