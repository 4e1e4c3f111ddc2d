// The one way messages reach the user: the run's two streams, the source place
// that messages about a source line name, the warnings asked for, and the form
// errors and warnings take on standard error.
#pragma once

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>

#include "report/message.h"
#include "report/warning.h"

// Appends `text` as a JSON string. Bytes that are not UTF-8 are written as the code
// points of the same number, so that the text always parses.
void append_json_string(std::string& out, std::string_view text);

// How errors and warnings are written: as the catalogue spells them, or one record
// per failure, warning or note, "FILE:LINE:COLUMN: error: text" or a JSON object, for editors.
enum class MessageForm { standard, gnu, json };

// What tells, while a source is read, the column of the word at fault on the line
// being read: the reader's own, so that it need not hand the column to every message.
class ColumnSource {
  public:
    ColumnSource() = default;
    ColumnSource(const ColumnSource&) = delete;
    ColumnSource& operator=(const ColumnSource&) = delete;

    // 1-based byte columns, counted from the start of the physical line: of the word
    // at fault, and of the line's first word, where the line as a whole is at fault.
    virtual int64_t column() const = 0;
    virtual int64_t first_word_column() const = 0;
    // The column of `word`, a view into the line being read.
    virtual int64_t column_of(std::string_view word) const = 0;

  protected:
    ~ColumnSource() = default;
};

// The most errors a run reports in the one-line forms unless --max-errors says otherwise.
inline constexpr std::size_t kDefaultMaxErrors = 20;

class Reporter {
  public:
    Reporter(std::FILE* out, std::FILE* err, std::string_view program = "bvxc")
        : out_(out), err_(err), program_(program) {}

    // The place messages name: a source, as the command line spells it, and a line.
    void set_place(std::string_view file, int64_t line) {
        place_.file.assign(file);
        place_.line = line;
        line_counter_ = nullptr;
        column_source_ = nullptr;
    }
    // No place: what is reported next belongs to no source line.
    void clear_place() { set_place({}, 0); }
    // The place of the word at fault on the line being read.
    SourcePlace place() const;
    // The place of the line being read as a whole: its first word.
    SourcePlace line_place() const;
    // The place of `word`, a view into the line being read.
    SourcePlace place_of(std::string_view word) const;
    // The column of the word at fault, where a message will show one; else 0.
    int64_t column() const;

    void set_form(MessageForm form) { form_ = form; }
    MessageForm form() const { return form_; }
    // Hints (the nearest name, the form a note takes) are shown by the one-line forms only.
    bool wants_hints() const { return form_ != MessageForm::standard; }

    // The warnings to report, and whether any reported fails the run.
    void set_warnings(const WarningSet& warnings, bool as_errors) {
        warnings_ = warnings;
        warnings_are_errors_ = as_errors;
    }
    // Whether `warning` is turned on. report() tests this itself, but a caller whose
    // warning needs values made first (a text, a search over the song) asks before it
    // makes them, so that a run without that warning does none of that work.
    bool warns(Warning warning) const { return warnings_.on(warning); }
    bool warns_at_all() const { return warnings_.any(); }
    bool warns_any_of(const WarningSet& warnings) const { return warnings_.any_of(warnings); }
    // True once a warning was reported while warnings count as errors.
    bool warnings_fail_run() const { return warnings_are_errors_ && warnings_reported_ > 0; }

    // Prints `message` to its stream, filled in with `values` and the current place.
    // A warning that is not turned on prints nothing. Errors and warnings show control
    // characters of the values, the file and the hint as '?', except in JSON.
    void report(const Message& message, std::initializer_list<std::string_view> values = {}) {
        if (message.is_warning() && !warns(message.warning)) {
            return;
        }
        report_here(message, values);
    }
    // The same, about `word`, a word of the line being read.
    void report_about(std::string_view word, const Message& message,
                      std::initializer_list<std::string_view> values);
    // The same, naming the line being read and no column, where reading itself failed.
    void report_reading(const Message& message, std::initializer_list<std::string_view> values);
    // The same, about the line as a whole.
    void report_line(const Message& message, std::initializer_list<std::string_view> values = {});
    // The same, with `numbers` as the values after `values`.
    void report_line(const Message& message, std::initializer_list<std::string_view> values,
                     std::initializer_list<int64_t> numbers);
    // The same, with a hint for the one-line forms.
    void report_with_hint(const Message& message, std::initializer_list<std::string_view> values,
                          std::string_view hint) {
        report_here(message, values, hint);
    }
    // The same, naming `place` instead of the current place; a place without a file
    // names none, one without a line names the file alone.
    void report_at(const SourcePlace& place, const Message& message,
                   std::initializer_list<std::string_view> values, std::string_view hint = {}) {
        report_values(place, message, std::span(values.begin(), values.size()), hint);
    }
    // A context record that explains the error before it (where a block opened, what a
    // file reads like): nothing in the standard form, a note in the one-line forms, and
    // none once the limit of errors ended the run, since its error was not shown.
    void note_at(const SourcePlace& place, const Message& message,
                 std::initializer_list<std::string_view> values = {});

    // Whether the readers go on after an error to find the next: in the one-line forms.
    bool goes_on() const { return form_ != MessageForm::standard; }
    // How many errors the one-line forms go on to after the first; 0 for no limit.
    void set_max_errors(std::size_t max) { max_errors_ = max; }
    // After a failure, whether the run goes on to look for more errors: never in the
    // standard form, which stops at the first; in the one-line forms until the limit,
    // when the note that says so ends the run. The next error begins a record of its own.
    [[nodiscard]] bool go_on();

    // Flushes both streams; false when either could not be written.
    bool flush();
    // Flushes standard output; false when it could not be written.
    [[nodiscard]] bool flush_out();

  private:
    friend class ReadingPlace;

    // The file and line being read, with no column.
    SourcePlace source_line() const;
    void report_values(const SourcePlace& place, const Message& message,
                       std::span<const std::string_view> values, std::string_view hint);
    // report_at the current place: out of line, so that the place is made in one spot
    // rather than wherever a message may be reported.
    void report_here(const Message& message, std::initializer_list<std::string_view> values,
                     std::string_view hint = {});
    // Only the one-line forms show a column, and only while a reader tells it.
    bool shows_columns() const {
        return column_source_ != nullptr && form_ != MessageForm::standard;
    }
    void write(Stream stream, const std::string& text);
    std::string gnu_record(const SourcePlace& place, const Message& message,
                           std::string_view severity, const std::string& text,
                           std::string_view hint) const;
    static std::string json_record(const SourcePlace& place, const Message& message,
                                   std::string_view severity, const std::string& text,
                                   std::string_view hint);

    std::FILE* out_;
    std::FILE* err_;
    bool out_pending_ = false;  // standard output holds text not yet flushed
    std::string_view program_;
    SourcePlace place_;
    // While a source is read, its reader's own line counter, so that the reader
    // need not hand every line number on.
    const int64_t* line_counter_ = nullptr;
    // And the column of the word at fault, which the reader knows.
    const ColumnSource* column_source_ = nullptr;
    MessageForm form_ = MessageForm::standard;
    WarningSet warnings_;
    bool warnings_are_errors_ = false;
    std::size_t warnings_reported_ = 0;
    bool error_recorded_ = false;  // one-line forms: the failure's first message is out
    std::size_t errors_ = 0;       // one-line forms: failures recorded
    std::size_t max_errors_ = kDefaultMaxErrors;
    bool stopped_ = false;  // the limit of errors ended the run
};

// While it lives, messages name `file` at the line that `line` counts, and at the
// column `columns` tells; afterwards they name no place.
class ReadingPlace {
  public:
    ReadingPlace(Reporter& reporter, std::string_view file, const int64_t& line,
                 const ColumnSource* columns = nullptr)
        : reporter_(reporter) {
        reporter_.set_place(file, line);
        reporter_.line_counter_ = &line;
        reporter_.column_source_ = columns;
    }
    ~ReadingPlace() { reporter_.clear_place(); }
    ReadingPlace(const ReadingPlace&) = delete;
    ReadingPlace& operator=(const ReadingPlace&) = delete;

  private:
    Reporter& reporter_;
};
