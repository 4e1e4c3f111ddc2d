// Helpers shared by the tests: captured reporters, in-memory sources, running
// the real binary in a scratch directory.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "files/source_file.h"
#include "instruments/instruments.h"
#include "report/reporter.h"

// Whether this build runs under AddressSanitizer, whose reserved shadow memory no
// address-space limit leaves room for.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
constexpr bool kSanitized = __has_feature(address_sanitizer);
#else
constexpr bool kSanitized = false;
#endif

// A reporter whose two streams are read back as text.
class CapturedReporter {
  public:
    CapturedReporter();
    ~CapturedReporter();
    CapturedReporter(const CapturedReporter&) = delete;
    CapturedReporter& operator=(const CapturedReporter&) = delete;

    Reporter& reporter() { return reporter_; }
    std::string out();
    std::string err();

  private:
    std::FILE* out_;
    std::FILE* err_;
    Reporter reporter_;
};

// A source holding `text` under `name`, as a reader is given one.
SourceFile source_of(const std::string& text, const std::string& name);

// An instrument source compiled in process under the name fx.txt.
struct CompiledInstruments {
    bool compiled = false;
    std::string err;
    InstrumentTable table;
};
CompiledInstruments compile_instruments(const std::string& source, bool sfx_mode = true);

std::string read_file(const std::filesystem::path& path);
// The smallest music image for $4000, as an earlier output that a run may replace:
// one instrument, no music data.
std::string earlier_music_image();
// The lines of a text, without their line feeds.
std::vector<std::string> lines_of(const std::string& text);
void write_file(const std::filesystem::path& path, const std::string& bytes);
std::vector<uint8_t> read_bytes(const std::filesystem::path& path);

// A .hex listing, as the case folders hold bytes: two-digit hexadecimal bytes
// separated by blanks, `#` starting a comment.
// The byte a word of two hexadecimal digits names; false for any other word.
bool hex_byte(const std::string& word, uint8_t& byte);
// The bytes a .hex listing names; a word that is not two hexadecimal digits fails the
// test, which `what` names.
std::string decode_hex(const std::string& listing, const std::string& what);
// Bytes as a .hex listing, sixteen to a line, for comparisons that show bytes.
std::string hex_of(const std::string& bytes);

// A fresh directory under the system's temporary directory, removed at the end.
class ScratchDir {
  public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

struct RunResult {
    std::optional<int> exit_status;  // none when the program did not exit normally
    std::optional<int> signal;       // the signal that ended it, if one did
    std::string out;
    std::string err;
};

// How a run is started.
struct RunOptions {
    int timeout_seconds = 60;
    // Run as the unprivileged user `nobody` when the tests run as root, so that file
    // permissions apply to the run as they do to a user's.
    bool unprivileged = false;
    // Called again and again while the run goes on, with its process; true once it has
    // done what it waited for.
    std::function<bool(pid_t)> while_running = {};
};

// Runs `binary` in `dir` with `args` under LC_ALL=C.
RunResult run_binary(const std::string& binary, const std::filesystem::path& dir,
                     const std::vector<std::string>& args, RunOptions options = {});

// True when a run started with `unprivileged` can't open `path` for reading.
bool unreadable_to_runs(const std::filesystem::path& path);

// True when a run started with `unprivileged` can't create a file in `dir`.
bool runs_cannot_create_in(const std::filesystem::path& dir);

// Runs the bvxc binary in `dir` with `args` under LC_ALL=C.
inline RunResult run_bvxc_binary(const std::filesystem::path& dir,
                                 const std::vector<std::string>& args, RunOptions options = {}) {
    return run_binary(BVXC_BINARY, dir, args, options);
}

// The bytes each line of `source` produced, as a listing of bvxc shows them: "XX XX"
// by line number. A listing line that names "source:LINE" begins a line's bytes, lines
// without a name continue them.
std::map<int, std::string> listed_bytes(const std::string& listing, const std::string& source);

// The bytes a source line's comment shows after "-> " ("volume 15, 300 ; -> 03 0F 2C 00"),
// or none when its comment shows none.
std::optional<std::string> shown_bytes(const std::string& line);
