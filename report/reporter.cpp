/*
 * Turns messages into plain text, one-line gnu records or one-line JSON objects and sends them to
 * standard output or standard error. report and note_at choose the form and build the text, and
 * both hand it to write, which keeps the two streams in order. In the record forms, report lets
 * one error through and then drops further errors until go_on clears the flag, so go_on belongs
 * between two pieces of work that may each fail. go_on also enforces the error limit. Write
 * failures surface late, through the flush methods.
 */
#include "report/reporter.h"

#include <algorithm>

#include "report/exit_status.h"
#include "report/utf8.h"

void append_json_string(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    const auto escape = [&out](unsigned char code) {
        out += "\\u00";
        out += kHex[code >> 4];
        out += kHex[code & 0xF];
    };
    out += '"';
    for (std::size_t at = 0; at < text.size();) {
        const auto c = static_cast<unsigned char>(text[at]);
        const std::size_t size = c >= 0x80 ? utf8_sequence(text, at) : 1;
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || size == 0) {
            // The size test has to precede the 0xC2 branch: a rejected 0xC2, such as one at the
            // end of the text, stops here and the byte after it is not read.
            escape(c);
        } else if (c == 0xC2 && static_cast<unsigned char>(text[at + 1]) <= 0x9F) {
            escape(static_cast<unsigned char>(text[at + 1]));  // a C1 control as UTF-8
        } else {
            out.append(text, at, size);
        }
        // A rejected byte has size 0; without the minimum of 1 the loop would never move past it.
        at += std::max<std::size_t>(size, 1);
    }
    out += '"';
}

void Reporter::report(const SourcePlace& place, const Message& message,
                      std::initializer_list<std::string_view> values, std::string_view hint) {
    if (message.is_warning()) {
        // A disabled warning leaves before the count, so warnings_reported_ holds only those that
        // passed the filter.
        if (!warns(message.warning)) {
            return;
        }
        ++warnings_reported_;
    }
    if (form_ == MessageForm::standard || message.stream == Stream::out) {
        // Errors and warnings show the control characters of names, words and file
        // names as '?': they would end the line early or drive the terminal. A gnu
        // record does the same below; JSON writes its escapes.
        const Fill fill = message.stream == Stream::err ? Fill::printable : Fill::as_given;
        write(message.stream, message_text(message, values, place, fill));
        return;
    }
    // One record per failure: its first message; what follows it is dropped.
    if (message.is_error()) {
        // Only errors test the flag; an enabled warning is still written after a recorded error.
        if (error_recorded_) {
            return;
        }
        error_recorded_ = true;
        ++errors_;
    }
    const std::string_view severity = message.is_warning() ? "warning" : "error";
    const std::string text = record_text(message, values);
    write(message.stream, form_ == MessageForm::gnu
                              ? gnu_record(place, message, severity, text, hint)
                              : json_record(place, message, severity, text, hint));
}

void Reporter::note_at(const SourcePlace& place, const Message& message,
                       std::initializer_list<std::string_view> values) {
    // Notes exist only in the record forms, and none follow once go_on has stopped.
    if (form_ == MessageForm::standard || stopped_) {
        return;
    }
    const std::string text = record_text(message, values);
    write(Stream::err, form_ == MessageForm::gnu ? gnu_record(place, message, "note", text, {})
                                                 : json_record(place, message, "note", text, {}));
}

bool Reporter::go_on() {
    if (!goes_on() || stopped_) {
        return false;
    }
    // At the limit, what follows the last error is dropped as a part of it.
    if (max_errors_ != 0 && errors_ >= max_errors_) {
        // The note must go out before stopped_ is set, since note_at is silent afterwards. With a
        // limit of 2, the call after the second error writes the note with "2" and returns false.
        // error_recorded_ stays true, so later errors are dropped too. A limit of 0 means no
        // limit; any other needs stop_note_ to be set.
        note_at({}, *stop_note_, {std::to_string(errors_)});
        stopped_ = true;
        return false;
    }
    error_recorded_ = false;
    return true;
}

std::string Reporter::gnu_record(const SourcePlace& place, const Message& message,
                                 std::string_view severity, const std::string& text,
                                 std::string_view hint) const {
    // FILE:LINE:COLUMN, FILE:LINE, FILE, or the program where no file is named.
    std::string record = place.file.empty() ? std::string(program_) : place.file;
    if (!place.file.empty() && place.line > 0) {
        record += ":" + std::to_string(place.line);
        if (place.column > 0) {
            record += ":" + std::to_string(place.column);
        }
    }
    record += ": ";
    record += severity;
    record += ": ";
    record += text;
    if (!hint.empty()) {
        record += " (";
        record += hint;
        record += ")";
    }
    if (message.is_warning()) {
        record += " [-W";
        record += message.warning_name;
        record += "]";
    }
    // One record is one line, whatever a name or a token holds.
    std::string shown;
    shown.reserve(record.size() + 1);
    append_printable(shown, record);
    // The newline is added after append_printable has run, so that it stays a real line end.
    return shown + '\n';
}

// Each record has the same seven keys in the same order, with null for what is unknown, so a
// reader need not test whether a key is present.
std::string Reporter::json_record(const SourcePlace& place, const Message& message,
                                  std::string_view severity, const std::string& text,
                                  std::string_view hint) {
    std::string record = "{\"file\":";
    const auto number_or_null = [](int64_t number) {
        return number > 0 ? std::to_string(number) : std::string("null");
    };
    if (place.file.empty()) {
        record += "null,\"line\":null,\"column\":null";
    } else {
        append_json_string(record, place.file);
        const bool has_line = place.line > 0;
        record += ",\"line\":" + number_or_null(place.line);
        // A column without a line means nothing, so it is passed as 0 and comes out as null.
        record += ",\"column\":" + number_or_null(has_line ? place.column : 0);
    }
    record += ",\"severity\":\"";
    record += severity;
    record += "\",\"name\":";
    if (message.is_warning()) {
        append_json_string(record, message.warning_name);
    } else {
        record += "null";
    }
    record += ",\"text\":";
    append_json_string(record, text);
    record += ",\"hint\":";
    if (hint.empty()) {
        record += "null";
    } else {
        append_json_string(record, hint);
    }
    return record + "}\n";
}

void Reporter::write(Stream stream, const std::string& text) {
    if (stream == Stream::out) {
        // The result of fwrite is not looked at here: a failure sets the stream's error indicator,
        // which flush_out and flush read later.
        std::fwrite(text.data(), 1, text.size(), out_);
        out_pending_ = true;
        return;
    }
    // Standard output is buffered, standard error is not: what was printed before an
    // error goes out first, so that both streams into one pipe or file keep their order.
    if (out_pending_) {
        std::fflush(out_);
        out_pending_ = false;
    }
    std::fwrite(text.data(), 1, text.size(), err_);
}

bool Reporter::flush_out() {
    // ferror also catches a write that failed earlier, even when this last fflush has nothing left
    // to do and succeeds.
    return std::fflush(out_) == 0 && std::ferror(out_) == 0;
}

int Reporter::answer(const Message& message, std::string_view value, const Message& couldnt_write) {
    report({}, message, {value});
    // Output may still sit in the buffer after report, so a full disk can show only at this flush;
    // success is returned only once it has passed.
    if (!flush_out()) {
        report({}, couldnt_write);
        return kExitFailure;
    }
    return kExitSuccess;
}

bool Reporter::flush() {
    const bool out = std::fflush(out_) == 0 && std::ferror(out_) == 0;
    // Standard error is flushed even if standard output failed, because the results are combined
    // only afterwards.
    const bool err = std::fflush(err_) == 0 && std::ferror(err_) == 0;
    return out && err;
}
