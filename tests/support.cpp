/*
 * Runs compiler code in process with its messages sent to temporary streams, or runs a real binary
 * in a forked child, and hands back what was written as strings for tests to compare. A child's
 * output goes to two files in its working directory, read once the child has been reaped. The
 * permission probes fork as well, so root is given up in the child and the test process keeps its
 * own rights. The hex and listing helpers turn text into bytes and back.
 */
#include "tests/support.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "report/messages.h"

namespace {

// Rewinds and reads to end of file, so each call returns everything written since the stream was
// opened. Stopping at the end also leaves the position where the next write appends.
std::string read_stream(std::FILE* stream) {
    std::fflush(stream);
    std::rewind(stream);
    std::string text;
    char buffer[4096];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, stream)) > 0) {
        text.append(buffer, got);
    }
    return text;
}

}  // namespace

// `reporter_` is handed both streams, so it must stay declared after them: members are initialised
// in declaration order.
CapturedReporter::CapturedReporter()
    : out_(std::tmpfile()),
      err_(std::tmpfile()),
      reporter_(out_, err_, "bvxc", &msg::stopped_after_errors) {}

// Closing a `tmpfile` stream also deletes its file.
CapturedReporter::~CapturedReporter() {
    std::fclose(out_);
    std::fclose(err_);
}

std::string CapturedReporter::out() {
    return read_stream(out_);
}
std::string CapturedReporter::err() {
    return read_stream(err_);
}

std::string earlier_music_image() {
    // 32 bytes loaded at $4000 end at $4020. The four block addresses are split, low bytes at 4 to
    // 7 and high bytes at 8 to 11.
    std::string image(32, '\0');
    for (std::size_t track = 0; track < 4; ++track) {
        image[4 + track] = '\x20';  // every main block at the image's end, $4020
        image[8 + track] = '\x40';
    }
    // Three little-endian words, $4010, $4011 and $4012, placed at offset 12. No byte is zero, so
    // the literal converts to a string at its full six bytes.
    const std::string tables = "\x10\x40\x11\x40\x12\x40";  // the tables; the script at $4012
    image.replace(12, tables.size(), tables);
    return image;
}

SourceFile source_of(const std::string& text, const std::string& name) {
    std::optional<SourceFile> source = SourceFile::from_text(text, name);
    if (!source) {
        throw std::runtime_error("no temporary file for source " + name);
    }
    return std::move(*source);
}

CompiledInstruments compile_instruments(const std::string& source, bool sfx_mode) {
    CompiledInstruments compiled;
    CapturedReporter captured;
    SourceFile file = source_of(source, "fx.txt");
    compiled.compiled =
        compile_instrument_source(sfx_mode, file, compiled.table, captured.reporter());
    // The text is copied out here because the capture and its files end with this function.
    compiled.err = captured.err();
    return compiled;
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A final line feed adds no empty line, while blank lines inside the text are kept: "a\n\nb\n"
// gives "a", "" and "b".
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(line);
    }
    return lines;
}

void write_file(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::vector<uint8_t> read_bytes(const std::filesystem::path& path) {
    const std::string text = read_file(path);
    return std::vector<uint8_t>(text.begin(), text.end());
}

// Both characters are checked before `stoi` runs, so it cannot throw, and forms it would accept,
// such as "-1", are refused. `byte` is left alone on failure.
bool hex_byte(const std::string& word, uint8_t& byte) {
    if (word.size() != 2 || !std::isxdigit(static_cast<unsigned char>(word[0])) ||
        !std::isxdigit(static_cast<unsigned char>(word[1]))) {
        return false;
    }
    byte = static_cast<uint8_t>(std::stoi(word, nullptr, 16));
    return true;
}

std::string decode_hex(const std::string& listing, const std::string& what) {
    std::string bytes;
    std::istringstream lines(listing);
    int number = 0;
    for (std::string line; std::getline(lines, line);) {
        ++number;
        // Without a '#', `find` gives npos and `substr` keeps the whole line.
        std::istringstream words(line.substr(0, line.find('#')));
        for (std::string word; words >> word;) {
            uint8_t byte = 0;
            if (!hex_byte(word, byte)) {
                // The failure is non-fatal and the word is skipped, so one call reports every bad
                // word in the listing.
                ADD_FAILURE() << what << " line " << number << ": '" << word
                              << "' is not a two-digit hexadecimal byte";
                continue;
            }
            bytes.push_back(static_cast<char>(byte));
        }
    }
    return bytes;
}

std::string hex_of(const std::string& bytes) {
    std::ostringstream text;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        char byte[4];
        // The cast stops a negative char from being sign-extended: 0xFF prints as "FF", not as
        // eight digits cut to fit the buffer.
        std::snprintf(byte, sizeof byte, "%02X", static_cast<unsigned char>(bytes[i]));
        text << byte << ((i % 16 == 15) ? "\n" : " ");
    }
    return text.str();
}

ScratchDir::ScratchDir() {
    std::random_device seed;
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    for (;;) {
        path_ = base / ("bvxc-test-" + std::to_string(seed()));
        // False means the directory already exists, perhaps from another test process, so another
        // number is drawn. Other errors throw.
        if (std::filesystem::create_directory(path_)) {
            break;
        }
    }
}

ScratchDir::~ScratchDir() {
    std::error_code ignored;
    // A test may have taken rights away from the directory, which would stop its removal. The
    // `error_code` overloads keep filesystem errors from throwing out of the destructor.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
}

namespace {

constexpr uid_t kNobody = 65534;

// In a child process: gives up root, as a run with `unprivileged` asks; false on failure.
bool drop_privileges() {
    if (geteuid() != 0) {
        return true;
    }
    // The order matters: after `setuid` the process no longer has the right to change its groups.
    return setgroups(0, nullptr) == 0 && setgid(kNobody) == 0 && setuid(kNobody) == 0;
}

}  // namespace

namespace {

// True when opening `path` with `flags` fails for a run started with `unprivileged`.
bool refused_to_runs(const std::filesystem::path& path, int flags) {
    const pid_t child = fork();
    if (child == 0) {
        const bool dropped = drop_privileges();
        const int fd = dropped ? open(path.c_str(), flags, 0600) : -1;
        // Exit status 0 means refused. A failed drop of privileges exits with 1, so it is never
        // taken for a refusal. `_exit` keeps the child from running the test process's exit
        // handlers or flushing its copied buffers.
        _exit(dropped && fd < 0 ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

bool unreadable_to_runs(const std::filesystem::path& path) {
    return refused_to_runs(path, O_RDONLY);
}

bool runs_cannot_create_in(const std::filesystem::path& dir) {
    return refused_to_runs(dir / ".probe", O_WRONLY | O_CREAT | O_EXCL);
}

RunResult run_binary(const std::string& binary, const std::filesystem::path& dir,
                     const std::vector<std::string>& args, RunOptions options) {
    const std::filesystem::path out_path = dir / ".stdout";
    const std::filesystem::path err_path = dir / ".stderr";
    std::vector<std::string> argv_text{binary};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    // These pointers reach into `argv_text`, which must not grow or change from here on.
    std::vector<char*> argv;
    for (std::string& arg : argv_text) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    char lc_all[] = "LC_ALL=C";
    // This is the child's entire environment; nothing is inherited from the test process.
    char* envp[] = {lc_all, nullptr};

    const pid_t child = fork();
    if (child == 0) {
        // Opened before privileges are dropped and before `chdir`, so an unprivileged run can
        // write its output even where it cannot create files, and a relative `dir` still resolves.
        // Files, unlike pipes, cannot fill up and block the child.
        const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out < 0 || err < 0 || (options.unprivileged && !drop_privileges()) ||
            chdir(dir.c_str()) != 0) {
            // A failed setup and a failed `execve` both show up as exit status 127.
            _exit(127);
        }
        dup2(out, 1);
        dup2(err, 2);
        execve(argv[0], argv.data(), envp);
        _exit(127);
    }
    RunResult result;
    int status = 0;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(options.timeout_seconds);
    bool waiting = static_cast<bool>(options.while_running);
    // `waitpid` gives 0 while the child still runs. Until `while_running` returns true the loop
    // polls without sleeping, so the callback can catch a short-lived state; afterwards it sleeps
    // 2 ms a round.
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (waiting && options.while_running(child)) {
            waiting = false;
            continue;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            // Blocks until the killed child is reaped, so `status` is valid below and normally
            // holds SIGKILL.
            waitpid(child, &status, 0);
            break;
        }
        if (!waiting) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    if (WIFEXITED(status)) {
        result.exit_status = WEXITSTATUS(status);
    }
    if (WIFSIGNALED(status)) {
        result.signal = WTERMSIG(status);
    }
    result.out = read_file(out_path);
    result.err = read_file(err_path);
    std::filesystem::remove(out_path);
    std::filesystem::remove(err_path);
    return result;
}

std::map<int, std::string> listed_bytes(const std::string& listing, const std::string& source) {
    std::map<int, std::string> bytes;
    std::optional<int> current;
    for (const std::string& line : lines_of(listing)) {
        if (line.empty() || line[0] != '$') {
            current.reset();
            continue;
        }
        // Column 56 is where the source name stands. A different name there ends the current run
        // of bytes, and an empty tail continues it.
        const std::string tail = line.size() > 56 ? line.substr(56) : "";
        if (tail.rfind(source + ":", 0) == 0) {
            current = std::stoi(tail.substr(source.size() + 1));
        } else if (!tail.empty()) {
            current.reset();
        }
        if (!current) {
            continue;
        }
        // 47 columns hold sixteen two-digit bytes with single blanks between them: 16 * 3 - 1.
        std::istringstream words(line.substr(7, 47));
        for (std::string word; words >> word;) {
            // The entry is created by its first byte, so a source line that produced none is
            // absent from the map. Bytes from several listing lines are joined by blanks.
            std::string& shown = bytes[*current];
            shown += (shown.empty() ? "" : " ") + word;
        }
    }
    return bytes;
}

std::optional<std::string> shown_bytes(const std::string& line) {
    const std::size_t comment = line.find(';');
    // Without a ';' the search starts at the end of the line and finds nothing, so an arrow
    // outside a comment does not count.
    const std::size_t arrow =
        line.find("-> ", comment == std::string::npos ? line.size() : comment);
    if (arrow == std::string::npos) {
        return std::nullopt;
    }
    return line.substr(arrow + 3);
}
