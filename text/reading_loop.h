// The one loop over the lines of a source that both source readers read through: the
// line reader, the token cursor, the place messages name, and,
// where the reporter goes on after an error, what becomes of each line before it is
// handled.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "files/source_file.h"
#include "report/messages.h"
#include "report/reporter.h"
#include "text/held_lines.h"
#include "text/line_reader.h"
#include "text/number_scan.h"
#include "text/reading_place.h"
#include "text/token_cursor.h"

// Where a reader is in its source: between definitions, in a definition's header (its
// name line and what comes before its `{`), or in its body, up to its `}`.
enum class ReaderState { outside, header, body };

// Reports "Garbage on line" at the word the cursor took last, the one-line forms with
// the rest of the line from it; false, for the reader to pass on.
inline bool report_garbage(Reporter& reporter, const ReadingPlace& place,
                           const TokenCursor& cursor) {
    reporter.report(place.here(), msg::garbage_on_line, {cursor.rest_of_line()});
    return false;
}

// Reports "Invalid command syntax" for the line the cursor is over, whose command or
// note, `subject`, takes `takes`: the one-line forms say that a value is missing, or
// that the last word read is no number.
inline void report_invalid_syntax(Reporter& reporter, const ReadingPlace& place,
                                  const TokenCursor& cursor, std::string_view subject,
                                  std::string_view takes) {
    // A word read after the command's own is the value that did not read as a number.
    if (cursor.token_start() > cursor.first_token_start()) {
        reporter.report(place.here(), msg::operand_no_number,
                        {cursor.last_token(), subject, takes});
        return;
    }
    reporter.report(place.line_start(), msg::invalid_syntax, {subject, takes});
}

// Whether nothing but a comment follows on the line from `rest`.
inline bool ends_there(TokenCursor rest) {
    const std::optional<std::string_view> more = rest.next_token();
    return !more || more->front() == ';';
}

// Reads a source line by line for `Reader`, which gives:
//   ReaderState state() const;
//   bool handle_line(std::string_view first, std::string_view piece);
//     the line `piece`, whose first word is `first` (empty for a blank line or a
//     comment): handled, and kept for a listing; false after reporting the failure.
//   void report_failure(std::string_view first);
//     the lines that end the failure of a line that begins with `first`, or of a read
//     that stopped before the end of the source (`first` empty).
//   void report_open_end();            the source ended in a definition
//   void source_read();                the source was read without a failure
// and, for going on after an error:
//   static constexpr std::string_view kDefinition;  what the missing-brace text names
//   bool reads_as_header(std::string_view first, TokenCursor rest) const;
//     in a body, the line beginning with `first`, `rest` after it, is written as a
//     header line is, and is no statement;
//   bool comes_before_brace(std::string_view first) const;
//     a line with this first word may stand between a header line and its `{`;
//   void open_failed(std::string_view first);
//     a header line that failed: its name is defined all the same, its definition is
//     open and is passed over;
//   void note_open();                  notes where the open definition began
//   void close_failed();               the failed definition closes, its name defined.
template <typename Reader>
class ReadingLoop {
  public:
    ReadingLoop(Reader& reader, Reporter& reporter) : reader_(reader), reporter_(reporter) {}
    ReadingLoop(const ReadingLoop&) = delete;
    ReadingLoop& operator=(const ReadingLoop&) = delete;

    // The cursor over the line being read, which the reader lends its handlers.
    TokenCursor& cursor() { return cursor_; }
    const TokenCursor& cursor() const { return cursor_; }
    // Where the reading is, for the reader's messages.
    const ReadingPlace& place() const { return place_; }
    // The number of the line being read.
    int64_t line() const { return place_.line(); }

    // Reads every line of `source`; false after the messages of the first failure, or,
    // where the reporter goes on, of every failure up to its limit.
    bool read(SourceFile& source) {
        const bool goes_on = reporter_.goes_on();
        place_.start(source.name());
        LineReader lines(source);
        std::string_view piece;
        for (;;) {
            place_.set_line(place_.line() + 1);
            if (goes_on && held_.waiting()) [[unlikely]] {
                // A line read again was cut, if at all, when it was first read.
                int64_t line = 0;
                piece = held_.next(line, reading_held_);
                place_.set_line(line);
            } else if (!lines.read_line(piece)) {
                // A message at the end names the line after the last, and no word of it.
                cursor_.set_line({});
                // A source over the bound fails with its message alone; one that can't
                // be read to its end fails like a line that could not be handled, and a
                // NUL byte as garbage on its line.
                const LineReader::Stop stop = lines.stop();
                if (stop == LineReader::Stop::too_large) {
                    reporter_.report(place_.line_only(), msg::source_too_large, {source.name()});
                    return false;
                }
                if (stop == LineReader::Stop::unreadable) {
                    // The line being read has no word yet: the record names no column.
                    reporter_.report(place_.line_only(), msg::cant_read_source,
                                     {source.name(), std::strerror(source.read_error())});
                } else if (stop == LineReader::Stop::nul) {
                    reporter_.report(place_.here(), msg::nul_on_line);
                }
                if (stop != LineReader::Stop::end_of_file) {
                    reader_.report_failure({});
                    return false;
                }
                if (goes_on) {
                    if (!reach_end()) {
                        return false;
                    }
                    if (held_.waiting()) {
                        continue;
                    }
                }
                break;
            } else if (lines.cut()) [[unlikely]] {
                place_.piece_cut(piece.size(), reporter_);
            }
            cursor_.set_line(piece);
            std::string_view first;
            if (!piece.empty()) {
                const std::optional<std::string_view> word = cursor_.next_token();
                if (word && word->front() != ';') {
                    first = *word;
                }
            }
            if (goes_on && !first.empty() && !takes_line(first, piece)) [[unlikely]] {
                if (stopped_) {
                    return false;
                }
                continue;
            }
            if (!reader_.handle_line(first, piece)) [[unlikely]] {
                reader_.report_failure(first);
                if (!goes_on || !go_on_after_failure(first)) {
                    return false;
                }
            }
        }
        if (reader_.state() != ReaderState::outside) {
            reader_.report_open_end();
            if (goes_on) {
                reader_.note_open();
                close_failed();
            }
            return false;
        }
        if (!failed_) {
            reader_.source_read();
        }
        return !failed_;
    }

  private:
    // Where the reporter goes on, whether the line in `piece`, whose first word is
    // `first`, is handled now: after a failure the rest of its definition is passed over
    // to its `}`, a line whose meaning the next one decides is held, and the held line is
    // decided by this one: a stray `}`, a `}` probably missing before a header line, or
    // a line to be read again, before this one.
    bool takes_line(std::string_view first, std::string_view piece) {
        if (reading_held_ || held_.holding()) [[unlikely]] {
            if (const std::optional<bool> decided = decide_held(first, piece)) {
                return *decided;
            }
        }
        if (reads_as_next_header(first)) {
            held_.hold(piece, place_.line());
            return false;
        }
        if (skipping_) [[unlikely]] {
            if (is_single(first, '}')) {
                close_failed();
            }
            return false;
        }
        return handled_next();
    }

    // What the line decides of the held line, or, read again, of itself: whether it is
    // handled now, or none where it is decided as any other line. Out of the loop, as a
    // line is held only where a `}` stands out of place: with it the one-line forms take
    // 1.13 times the instructions of the standard form on bench/run's W2, 1.22 without.
    [[gnu::noinline]] std::optional<bool> decide_held(std::string_view first,
                                                      std::string_view piece) {
        if (reading_held_) {
            reading_held_ = false;
            return handled_next();
        }
        const bool opens = is_single(first, '{');
        const ReaderState state = reader_.state();
        if (state == ReaderState::outside && !skipping_) {
            // A definition follows a `}` named so; anything else finds it stray.
            if (opens || reader_.comes_before_brace(first)) {
                held_.read_held_again(piece, place_.line());
                return false;
            }
            held_.drop();
            report_held(msg::stray_brace, {});
            if (!go_on_after_failure({})) {
                return false;
            }
        } else if (opens) {
            const std::string name(held_first());
            report_held(msg::missing_brace, {name, Reader::kDefinition});
            reader_.note_open();
            close_failed();
            failed_ = true;
            if (!reporter_.go_on()) {
                stopped_ = true;
                return false;
            }
            held_.read_held_again(piece, place_.line());
            return false;
        } else if (!skipping_) {
            // A definition's name in a body may be followed by its header's lines
            // before the `{` that tells its `}` is missing: they wait with it.
            if (state == ReaderState::body && reader_.comes_before_brace(first) &&
                held_.follow(piece, place_.line())) {
                return false;
            }
            held_.read_held_again(piece, place_.line());
            return false;
        } else {
            held_.drop();
        }
        return std::nullopt;
    }

    // The line is handled next: whether it began outside a definition is kept for the
    // case it fails.
    bool handled_next() {
        was_outside_ = reader_.state() == ReaderState::outside;
        return true;
    }

    // Whether the line being read, whose first word is `first`, is one whose meaning the
    // next line decides: a `}` outside a definition (a stray one, unless a definition
    // follows), or in a body (or a definition passed over) a line written as a header
    // line is (a `}` is probably missing before it, if a `{` follows).
    bool reads_as_next_header(std::string_view first) const {
        const ReaderState state = reader_.state();
        if (state == ReaderState::outside && !skipping_) {
            return is_single(first, '}') && ends_there(cursor_);
        }
        if ((state != ReaderState::body && !skipping_) || is_single(first, '{') ||
            is_single(first, '}')) {
            return false;
        }
        return reader_.reads_as_header(first, cursor_);
    }

    // At the end of the source, where the reporter goes on: a line still held is
    // decided, a `}` as stray, another line by being read again, after which the end
    // comes again, at the same line. False when the reporter's limit ends the reading.
    bool reach_end() {
        if (end_line_ != 0) {
            place_.set_line(end_line_);
        }
        if (!held_.holding()) {
            return true;
        }
        end_line_ = place_.line();
        if (reader_.state() == ReaderState::outside && !skipping_) {
            held_.drop();
            report_held(msg::stray_brace, {});
            return go_on_after_failure({});
        }
        if (skipping_) {
            held_.drop();
        } else {
            held_.read_held_again();
        }
        return true;
    }

    // After a failure on the line whose first word is `first` (none for a stray `}`),
    // while the reporter goes on: a header line that failed still defines its name, and
    // the rest of the definition is passed over, up to its `}`. False when the
    // reporter's limit ends the reading.
    bool go_on_after_failure(std::string_view first) {
        failed_ = true;
        if (was_outside_ && !first.empty()) {
            reader_.open_failed(first);
        }
        was_outside_ = false;
        skipping_ = reader_.state() != ReaderState::outside;
        stopped_ = !reporter_.go_on();
        return !stopped_;
    }

    void close_failed() {
        reader_.close_failed();
        skipping_ = false;
    }

    // The first word of the held line.
    std::string_view held_first() const {
        TokenCursor held;
        held.set_line(held_.held());
        return held.next_token().value_or(std::string_view());
    }

    // Reports `message` at the held line, at its first word.
    void report_held(const Message& message, std::initializer_list<std::string_view> values) {
        const int64_t line_now = place_.line();
        place_.set_line(held_.held_line());
        const TokenCursor now = cursor_;
        cursor_.set_line(held_.held());
        (void)cursor_.next_token();
        reporter_.report(place_.here(), message, values);
        cursor_ = now;
        place_.set_line(line_now);
    }

    Reader& reader_;
    Reporter& reporter_;
    TokenCursor cursor_;
    ReadingPlace place_{cursor_};
    // Where the reporter goes on: a failure was reported, the rest of a failed
    // definition is being passed over, the reporter's limit ended the reading, where the
    // source ended, the line being read is the held one read again, and the line being
    // handled began outside a definition.
    bool failed_ = false;
    bool skipping_ = false;
    bool stopped_ = false;
    int64_t end_line_ = 0;
    bool reading_held_ = false;
    bool was_outside_ = false;
    HeldLines held_;  // the line held, and the lines read again
};
