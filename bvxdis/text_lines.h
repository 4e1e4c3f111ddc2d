// The lines of an equates or symbols file, read one at a time from a stream: what
// bvxdis holds of such a file is the line being read and the names it keeps.
#pragma once

#include <cstddef>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

class TextLines {
  public:
    // More than bvxc writes from sources within their bound, and a bound on what is read
    // from a device or a pipe that never ends.
    static constexpr std::size_t kMaxSize = std::size_t{256} * 1024 * 1024;
    // Far longer than any line bvxc writes: its longest holds a file name.
    static constexpr std::size_t kMaxLine = std::size_t{64} * 1024;

    // Why reading ended: the end of the file, a read that failed, more than kMaxSize
    // bytes, or a line longer than kMaxLine.
    enum class Stop { end_of_file, unreadable, too_large, line_too_long };

    explicit TextLines(std::istream& in) : in_(in), buffer_(kChunk) {}

    // The next line, without its line feed and a carriage return before it; false at the
    // end of the file and at whatever else `stop` tells.
    bool next(std::string& line);
    // Lines given so far: the number of the last one.
    std::size_t number() const { return number_; }
    Stop stop() const { return stop_; }

  private:
    static constexpr std::size_t kChunk = std::size_t{64} * 1024;

    // More bytes into the buffer; false when there are none.
    bool refill();

    std::istream& in_;
    std::vector<char> buffer_;
    std::size_t at_ = 0;    // first unread byte of the buffer
    std::size_t size_ = 0;  // bytes in the buffer
    std::size_t read_ = 0;  // bytes read from the stream
    std::size_t number_ = 0;
    bool at_end_ = false;
    Stop stop_ = Stop::end_of_file;
};

// A name read from an equates or symbols file as a listing shows it: its control
// characters as '?', so that no name ends a listing's line or drives the terminal.
std::string shown_name(std::string_view name);

// A line the readers of these files pass over, as an assembler does: blank, or a comment
// (its first character after blanks is ';'), such as one added by hand.
bool comment_or_blank(std::string_view line);
