// The framing of the protocol's messages on a byte stream: header lines, the one that
// matters being "Content-Length: N", an empty line, then N bytes of JSON.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The most bytes one message may hold: a source of the largest size the compiler
// reads, with room for its escapes. A longer message is read past and dropped.
inline constexpr std::size_t kMaxMessageSize = std::size_t{512} * 1024 * 1024;

// Reads messages from a file descriptor through its own buffer, so that it can tell
// whether another message is already waiting.
class MessageReader {
  public:
    explicit MessageReader(int descriptor) : descriptor_(descriptor) {}

    enum class Result {
        message,  // `body` holds one message
        dropped,  // a header without a length, or a message too long: passed over
        end,      // the stream ended (or failed)
    };
    Result next(std::string& body);

    // Whether bytes are waiting, in the buffer or on the descriptor, without blocking.
    bool input_waiting() const;

  private:
    // One header line, its CR LF (or LF) removed; none at the end of the stream.
    std::optional<std::string> header_line();
    // Fills the buffer with more bytes; false at the end of the stream.
    bool fill();

    int descriptor_;
    std::string buffer_;
    std::size_t read_at_ = 0;
};

// The message with its header, as it goes on the stream.
std::string framed(std::string_view body);

// Writes all of `bytes` to the descriptor; false when it can't.
bool write_all(int descriptor, std::string_view bytes);
