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

// The most errors a run reports in the one-line forms unless --max-errors says otherwise.
inline constexpr std::size_t kDefaultMaxErrors = 20;

class Reporter {
  public:
    // Over the run's two streams, for `program`, the name a record without a file
    // names; `stop_note`, from the program's own catalogue, ends a run in the one-line
    // forms at the limit of errors. A program without one stops at its first failure in
    // every form.
    Reporter(std::FILE* out, std::FILE* err, std::string_view program,
             const Message* stop_note = nullptr)
        : out_(out), err_(err), program_(program), stop_note_(stop_note) {}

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
    // warning needs values made first (a text, a place, a search over the song) asks
    // before it makes them, so that a run without that warning does none of that work.
    bool warns(Warning warning) const { return warnings_.on(warning); }
    bool warns_at_all() const { return warnings_.any(); }
    bool warns_any_of(const WarningSet& warnings) const { return warnings_.any_of(warnings); }
    // True once a warning was reported while warnings count as errors.
    bool warnings_fail_run() const { return warnings_are_errors_ && warnings_reported_ > 0; }

    // Prints `message` to its stream, filled in with `values`, naming `place`: a place
    // without a file names none, one without a line the file alone; the one-line forms
    // show `hint` after the text. A warning that is not turned on prints nothing. Errors
    // and warnings show control characters of the values, the file and the hint as '?',
    // except in JSON.
    void report(const SourcePlace& place, const Message& message,
                std::initializer_list<std::string_view> values = {}, std::string_view hint = {});
    // A context record that explains the error before it (where a block opened, what a
    // file reads like): nothing in the standard form, a note in the one-line forms, and
    // none once the limit of errors ended the run, since its error was not shown.
    void note_at(const SourcePlace& place, const Message& message,
                 std::initializer_list<std::string_view> values = {});

    // Whether the run goes on after an error to find the next: in the one-line forms.
    bool goes_on() const { return form_ != MessageForm::standard && stop_note_ != nullptr; }
    // How many errors the one-line forms go on to after the first; 0 for no limit.
    void set_max_errors(std::size_t max) { max_errors_ = max; }
    // After a failure, whether the run goes on to look for more errors: never in the
    // standard form, which stops at the first; in the one-line forms until the limit,
    // when the stop note ends the run. The next error begins a record of its own.
    [[nodiscard]] bool go_on();

    // Flushes both streams; false when either could not be written.
    bool flush();
    // Flushes standard output; false when it could not be written.
    [[nodiscard]] bool flush_out();
    // The answer to --help or --version, all such a run makes: its exit status, a
    // failure reported with `couldnt_write` when standard output could not take it.
    [[nodiscard]] int answer(const Message& message, std::string_view value,
                             const Message& couldnt_write);

  private:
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
    const Message* stop_note_;
    MessageForm form_ = MessageForm::standard;
    WarningSet warnings_;
    bool warnings_are_errors_ = false;
    std::size_t warnings_reported_ = 0;
    bool error_recorded_ = false;  // one-line forms: the failure's first message is out
    std::size_t errors_ = 0;       // one-line forms: failures recorded
    std::size_t max_errors_ = kDefaultMaxErrors;
    bool stopped_ = false;  // the limit of errors ended the run
};
