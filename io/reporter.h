// The one way messages reach the user: the run's two streams, and the source
// place that messages about a source line name.
#pragma once

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>

#include "io/message.h"

class Reporter {
  public:
    Reporter(std::FILE* out, std::FILE* err) : out_(out), err_(err) {}

    // The place messages name: a source, as the command line spells it, and a line.
    void set_place(std::string_view file, int64_t line) {
        place_.file.assign(file);
        place_.line = line;
        line_counter_ = nullptr;
    }
    void set_line(int64_t line) {
        place_.line = line;
        line_counter_ = nullptr;
    }
    SourcePlace place() const {
        SourcePlace now = place_;
        if (line_counter_ != nullptr) {
            now.line = *line_counter_;
        }
        return now;
    }

    // Prints `message` to its stream, filled in with `values` and the current place.
    void report(const Message& message, std::initializer_list<std::string_view> values = {});

    // Flushes both streams; false when either could not be written.
    bool flush();

  private:
    friend class ReadingPlace;

    std::FILE* out_;
    std::FILE* err_;
    SourcePlace place_;
    // While a source is read, its reader's own line counter, so that the reader
    // need not hand every line number on.
    const int64_t* line_counter_ = nullptr;
};

// While it lives, messages name `file` at the line that `line` counts; afterwards
// they name the line it had reached.
class ReadingPlace {
  public:
    ReadingPlace(Reporter& reporter, std::string_view file, const int64_t& line)
        : reporter_(reporter) {
        reporter_.set_place(file, line);
        reporter_.line_counter_ = &line;
    }
    ~ReadingPlace() { reporter_.set_line(*reporter_.line_counter_); }
    ReadingPlace(const ReadingPlace&) = delete;
    ReadingPlace& operator=(const ReadingPlace&) = delete;

  private:
    Reporter& reporter_;
};
