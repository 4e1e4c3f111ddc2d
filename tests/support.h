// Helpers shared by the tests: captured consoles, in-memory sources, running
// the real binary in a scratch directory.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "driver/console.h"
#include "instruments/instruments.h"

// A console whose two streams are read back as text.
class CapturedConsole {
  public:
    CapturedConsole();
    ~CapturedConsole();
    CapturedConsole(const CapturedConsole&) = delete;
    CapturedConsole& operator=(const CapturedConsole&) = delete;

    Console& console() { return console_; }
    std::string out();
    std::string err();

  private:
    std::FILE* out_;
    std::FILE* err_;
    Console console_;
};

// An open stream holding `text`, as a reader is given one.
std::FILE* source_stream(const std::string& text);

// An instrument source compiled in process under the name fx.txt.
struct CompiledInstruments {
    int result = 0;
    std::string err;
    InstrumentTable table;
};
CompiledInstruments compile_instruments(const std::string& source, bool sfx_mode = true);

std::string read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, const std::string& bytes);
std::vector<uint8_t> read_bytes(const std::filesystem::path& path);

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
    int exit_status = -1;  // -1 when the program did not exit normally
    std::string out;
    std::string err;
};

// Runs `binary` in `dir` with `args` under LC_ALL=C.
RunResult run_binary(const std::string& binary, const std::filesystem::path& dir,
                     const std::vector<std::string>& args, int timeout_seconds = 60);

// Runs the bvxc binary in `dir` with `args` under LC_ALL=C.
inline RunResult run_bvxc_binary(const std::filesystem::path& dir,
                                 const std::vector<std::string>& args, int timeout_seconds = 60) {
    return run_binary(BVXC_BINARY, dir, args, timeout_seconds);
}
