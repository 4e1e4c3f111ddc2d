// The column messages name while a source is read: where the word at fault begins in
// its physical line, as the token cursor and the pieces of a long line tell it.
#pragma once

#include <cstdint>

#include "report/reporter.h"
#include "text/token_cursor.h"

class ReadingColumn final : public ColumnSource {
  public:
    // Over the reader's cursor and its line count, which both outlive it.
    ReadingColumn(const TokenCursor& cursor, const int64_t& line) : cursor_(cursor), line_(line) {}

    // The piece just read, `size` bytes, was cut from a longer line: warns of it at the
    // column where the rest begins, and the next line goes on with that line. Only cut
    // pieces are told, so that other lines cost nothing.
    void piece_cut(std::size_t size, Reporter& reporter);

    // The column of byte `at` of the current piece.
    int64_t column_at(std::size_t at) const {
        return piece_offset() + static_cast<int64_t>(at) + 1;
    }

    // The column of the last token the cursor gave, or of the line's first byte.
    int64_t column() const override { return column_at(cursor_.token_start()); }
    int64_t first_word_column() const override { return column_at(cursor_.first_token_start()); }
    int64_t column_of(std::string_view word) const override {
        return column_at(cursor_.start_of(word));
    }

  private:
    // Where the current piece begins in its physical line.
    int64_t piece_offset() const {
        if (line_ == continued_line_) {
            return continued_offset_;
        }
        return line_ == cut_line_ ? cut_offset_ : 0;
    }

    const TokenCursor& cursor_;
    const int64_t& line_;
    // The last piece that was cut, which is still read while it is the current line, and
    // the line that goes on with it; each with where it begins in the physical line.
    int64_t cut_line_ = 0;
    int64_t cut_offset_ = 0;
    int64_t continued_line_ = 0;
    int64_t continued_offset_ = 0;
};
