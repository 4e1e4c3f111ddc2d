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

    // The source now being read, as the command line spells it; the line starts at 0.
    void set_source(std::string_view file) {
        place_.file.assign(file);
        place_.line = 0;
    }
    void set_line(int64_t line) { place_.line = line; }
    const SourcePlace& place() const { return place_; }

    // Prints `message` to its stream, filled in with `values` and the current place.
    void report(const Message& message, std::initializer_list<std::string_view> values = {});

    void flush();

  private:
    std::FILE* out_;
    std::FILE* err_;
    SourcePlace place_;
};
