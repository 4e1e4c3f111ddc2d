// Where the reading of a source is, as its messages name it: the source, the line being
// read, and the column of a word on it, counted from the start of the physical line
// across the pieces of a long line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "report/message.h"
#include "report/reporter.h"
#include "text/token_cursor.h"

class ReadingPlace {
  public:
    // Over the reader's cursor, which outlives it.
    explicit ReadingPlace(const TokenCursor& cursor) : cursor_(cursor) {}
    ReadingPlace(const ReadingPlace&) = delete;
    ReadingPlace& operator=(const ReadingPlace&) = delete;

    // The source, as the command line names it, before its first line is read.
    void start(std::string_view file) { file_.assign(file); }
    const std::string& file() const { return file_; }

    // The number of the line being read.
    int64_t line() const { return line_; }
    void set_line(int64_t line) { line_ = line; }

    // The place of the word at fault: the last word the cursor gave, or the line's
    // first byte before the first.
    SourcePlace here() const { return {file_, line_, column()}; }
    // The place of the line being read as a whole: its first word.
    SourcePlace line_start() const {
        return {file_, line_, column_at(cursor_.first_token_start())};
    }
    // The place of `word`, a word of the line being read.
    SourcePlace at(std::string_view word) const { return {file_, line_, column_of(word)}; }
    // The line being read and no column, where reading itself failed.
    SourcePlace line_only() const { return {file_, line_, 0}; }

    // The column of the last word the cursor gave, and of `word`, a word of the line.
    int64_t column() const { return column_at(cursor_.token_start()); }
    int64_t column_of(std::string_view word) const { return column_at(cursor_.start_of(word)); }

    // The piece just read, `size` bytes, was cut from a longer line: warns of it at the
    // column where the rest begins, and the next line goes on with that line. Only cut
    // pieces are told, so that other lines cost nothing.
    void piece_cut(std::size_t size, Reporter& reporter);

  private:
    // The column of byte `at` of the current piece.
    int64_t column_at(std::size_t at) const {
        return piece_offset() + static_cast<int64_t>(at) + 1;
    }
    // Where the current piece begins in its physical line.
    int64_t piece_offset() const {
        if (line_ == continued_line_) {
            return continued_offset_;
        }
        return line_ == cut_line_ ? cut_offset_ : 0;
    }

    const TokenCursor& cursor_;
    std::string file_;
    int64_t line_ = 0;
    // The last piece that was cut, which is still read while it is the current line, and
    // the line that goes on with it; each with where it begins in the physical line.
    int64_t cut_line_ = 0;
    int64_t cut_offset_ = 0;
    int64_t continued_line_ = 0;
    int64_t continued_offset_ = 0;
};
