// The two standard streams of a run and the few forms every message takes.
// All texts reach the user through here, so each form is formatted in one place.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string_view>

class Console {
  public:
    Console(std::FILE* out, std::FILE* err) : out_(out), err_(err) {}

    // Progress text to standard output, exactly as given.
    void progress(std::string_view text);
    // A message alone on standard error; the text carries its own line feed.
    void error(std::string_view text);
    // "text source,line": a message about one line of a source.
    void error_at(std::string_view text, std::string_view source, int64_t line);
    // "first" token "second source,line": a message quoting a token of a source line.
    void error_quoting(std::string_view first, std::string_view token, std::string_view second,
                       std::string_view source, int64_t line);
    void flush();

  private:
    std::FILE* out_;
    std::FILE* err_;
};
