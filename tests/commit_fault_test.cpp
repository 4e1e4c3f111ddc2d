// Putting outputs in place, failed at every step: each file operation of a run with
// every output is made to fail in turn, or to bring a signal, and the run must leave
// every earlier output as it was (or, for a signal during the commit, every output
// new) and no temporary file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <map>

#include "driver/driver.h"
#include "files/signal_cleanup.h"
#include "tests/support.h"

namespace fs = std::filesystem;

namespace {

using Files = std::map<std::string, std::string>;

// The system's file operations, of which the `fail_at`-th (counted from 1) fails
// with `error`, or brings `signal` just before it is done, or has another process
// `meddle` with the files just before it is done.
class FaultyFileSystem final : public FileSystem {
  public:
    int fail_at = 0;               // 0: none fails
    int error = EIO;               // the reason the step fails with
    int signal = 0;                // raised at `fail_at` instead of failing
    std::function<void()> meddle;  // done at `fail_at` instead of failing
    bool no_links = false;         // a file system without second names: every link fails
    int count = 0;
    std::vector<std::string> done;  // the name of each operation, in order

    bool make(int directory, const std::string& name, mode_t mode, int& descriptor) override {
        return step("make") && real().make(directory, name, mode, descriptor);
    }
    bool open(const std::string& path, int& descriptor) override {
        return step("open") && real().open(path, descriptor);
    }
    bool write(int descriptor, const char* bytes, std::size_t size) override {
        return step("write") && real().write(descriptor, bytes, size);
    }
    bool set_mode(int descriptor, mode_t mode) override {
        return step("set_mode") && real().set_mode(descriptor, mode);
    }
    bool sync(int descriptor) override { return step("sync") && real().sync(descriptor); }
    bool close(int descriptor) override {
        // A failed close still releases the descriptor, as the system's does.
        const bool ok = step("close");
        return real().close(descriptor) && ok;
    }
    bool link(int directory, const std::string& from, const std::string& to) override {
        if (!step("link")) {
            return false;
        }
        if (no_links) {
            errno = EPERM;
            return false;
        }
        return real().link(directory, from, to);
    }
    bool rename(int directory, const std::string& from, const std::string& to) override {
        return step("rename") && real().rename(directory, from, to);
    }
    bool remove(int directory, const std::string& name) override {
        return step("remove") && real().remove(directory, name);
    }

  private:
    static FileSystem& real() { return system_file_system(); }

    bool step(const char* name) {
        done.emplace_back(name);
        if (++count != fail_at) {
            return true;
        }
        if (signal != 0) {
            ::raise(signal);
            return true;
        }
        if (meddle) {
            meddle();
            return true;
        }
        errno = error;
        return false;
    }
};

Files files_in(const fs::path& dir) {
    Files files;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
        if (entry.is_regular_file()) {
            files[entry.path().filename().string()] = read_file(entry.path());
        }
    }
    return files;
}

bool holds_temporary_file(const Files& files) {
    for (const auto& [name, bytes] : files) {
        if (name.starts_with(".bvxc-")) {
            return true;
        }
    }
    return false;
}

// A run with every output of its mode, in a directory of its own.
struct Scenario {
    std::string what;
    Files sources;
    Files earlier;                  // outputs that exist before the run
    std::vector<std::string> args;  // file names relative to the directory
};

void prepare(const fs::path& dir, const Scenario& scenario) {
    for (const Files* files : {&scenario.sources, &scenario.earlier}) {
        for (const auto& [name, bytes] : *files) {
            write_file(dir / name, bytes);
        }
    }
}

// Runs the scenario in `dir` as its working directory, so that what the outputs say
// of their sources is the same in every directory.
int run_in(const fs::path& dir, const Scenario& scenario, FileSystem& files,
           std::string* err = nullptr) {
    const fs::path before = fs::current_path();
    fs::current_path(dir);
    CapturedReporter captured;
    const int status = run_bvxc(scenario.args, captured.reporter(), files);
    fs::current_path(before);
    if (err != nullptr) {
        *err = captured.err();
    }
    return status;
}

const std::string kEffects = "beep 1\n{\nvolume 15\nrest 2\nend\n}\nboom 2\n{\nend\n}\n";
const std::string kInstruments = "lead\n{\nend\n}\n";
const std::string kTrack = "song 1\n{\nusing lead\na.4 1\ncall fill\nend\n}\nfill\n{\nreturn\n}\n";

const Files kEffectSources = {{"fx.txt", kEffects}};
const Files kMusicSources = {{"inst.txt", kInstruments}, {"t1.txt", kTrack}};
const std::vector<std::string> kSfxArgs = {"-l", "fx.lst", "-s", "fx.sym", "0", "fx.txt"};
const std::vector<std::string> kMusicArgs = {"-l",    "out.lst", "-s",       "out.sym",
                                             "$4000", "out.mus", "inst.txt", "t1.txt"};

const Scenario kScenarios[] = {
    {"sfx, no earlier outputs", kEffectSources, {}, kSfxArgs},
    {"sfx, every output earlier",
     kEffectSources,
     {{"fx.equ", "old equ"}, {"fx.sfx", "old sfx"}, {"fx.lst", "old lst"}, {"fx.sym", "old sym"}},
     kSfxArgs},
    {"sfx, some outputs earlier",
     kEffectSources,
     {{"fx.sfx", "old sfx"}, {"fx.sym", "old sym"}},
     kSfxArgs},
    {"music, no earlier outputs", kMusicSources, {}, kMusicArgs},
    {"music, every output earlier",
     kMusicSources,
     {{"out.mus", earlier_music_image()}, {"out.lst", "old lst"}, {"out.sym", "old sym"}},
     kMusicArgs},
};

// What a run without failure leaves, and how many file operations it takes.
struct CleanRun {
    Files after;
    std::vector<std::string> operations;
};

CleanRun clean_run(const Scenario& scenario, bool no_links = false) {
    ScratchDir dir;
    prepare(dir.path(), scenario);
    FaultyFileSystem files;
    files.no_links = no_links;
    EXPECT_EQ(run_in(dir.path(), scenario, files), 0) << scenario.what;
    return {files_in(dir.path()), files.done};
}

void fail_every_step(const Scenario& scenario, bool no_links) {
    const CleanRun clean = clean_run(scenario, no_links);
    ASSERT_FALSE(holds_temporary_file(clean.after)) << scenario.what;
    for (const auto& [name, bytes] : scenario.earlier) {
        EXPECT_NE(clean.after.at(name), bytes) << scenario.what << ": " << name << " is new";
    }
    for (int k = 1; k <= static_cast<int>(clean.operations.size()); ++k) {
        const std::string step = scenario.what + (no_links ? ", no links" : "") + ", step " +
                                 std::to_string(k) + " (" + clean.operations[k - 1] + ")";
        ScratchDir dir;
        prepare(dir.path(), scenario);
        const Files before = files_in(dir.path());
        FaultyFileSystem files;
        files.fail_at = k;
        files.no_links = no_links;
        const int status = run_in(dir.path(), scenario, files);
        Files left = files_in(dir.path());
        if (clean.operations[k - 1] == "link") {
            // Without a second name the earlier file moves aside instead.
            EXPECT_EQ(status, 0) << step;
            EXPECT_EQ(left, clean.after) << step;
            continue;
        }
        if (clean.operations[k - 1] == "remove") {
            // Only the earlier files' second names are removed, once every output is
            // in place: the run has made its outputs, and that name is all that stays.
            EXPECT_EQ(status, 0) << step;
            std::erase_if(left, [](const auto& file) { return file.first.starts_with(".bvxc-"); });
            EXPECT_EQ(left, clean.after) << step;
            continue;
        }
        EXPECT_EQ(status, 1) << step;
        EXPECT_EQ(left, before) << step;
    }
}

TEST(CommitFaults, EveryFailedStepLeavesEveryOutputAsItWas) {
    for (const Scenario& scenario : kScenarios) {
        fail_every_step(scenario, false);
    }
}

TEST(CommitFaults, SoDoesEveryStepOnAFileSystemWithoutLinks) {
    for (const Scenario& scenario : kScenarios) {
        fail_every_step(scenario, true);
    }
}

// A file system that keeps no permission bits refuses to set them: the outputs are
// replaced all the same.
TEST(CommitFaults, AFileSystemWithoutModesStillTakesTheOutputs) {
    const Scenario& scenario = kScenarios[1];
    const CleanRun clean = clean_run(scenario);
    const auto set_mode = std::find(clean.operations.begin(), clean.operations.end(), "set_mode");
    ASSERT_NE(set_mode, clean.operations.end());
    for (const int error : {EPERM, ENOTSUP, EOPNOTSUPP}) {
        ScratchDir dir;
        prepare(dir.path(), scenario);
        FaultyFileSystem files;
        files.fail_at = static_cast<int>(set_mode - clean.operations.begin()) + 1;
        files.error = error;
        EXPECT_EQ(run_in(dir.path(), scenario, files), 0) << std::strerror(error);
        EXPECT_EQ(files_in(dir.path()), clean.after) << std::strerror(error);
    }
}

// Another process changes the outputs' directory while the run writes: just before
// the run's `nth` operation named `operation`, `meddle` runs in `dir`.
struct Meddling {
    std::string what;
    Scenario scenario;
    std::string operation;
    std::function<void(const fs::path&)> meddle;
    int status;
    std::string err;
    std::function<void(const fs::path&, const Files& clean)> check;
};

TEST(CommitFaults, AnotherProcessChangesTheDirectoryDuringTheRun) {
    const Scenario in_subdirectory{"sfx in a directory of its own",
                                   {{"out/fx.txt", kEffects}},
                                   {{"out/fx.sfx", "old sfx"}},
                                   {"0", "out/fx.txt"}};
    const Meddling cases[] = {
        {"the output directory renamed", in_subdirectory, "rename",
         [](const fs::path& dir) { fs::rename(dir / "out", dir / "moved"); }, 0, "",
         [](const fs::path& dir, const Files&) {
             const Files moved = files_in(dir / "moved");
             EXPECT_FALSE(holds_temporary_file(moved));
             EXPECT_EQ(moved.size(), 3U);
             EXPECT_NE(moved.at("fx.sfx"), "old sfx");
         }},
        {"the earlier image replaced by a directory", kScenarios[4], "close",
         [](const fs::path& dir) {
             fs::remove(dir / "out.mus");
             fs::create_directory(dir / "out.mus");
         },
         1,
         "ERROR- Output file is no longer a regular file, not replaced: out.mus\n"
         "ERROR- Couldn't write music output file.\n",
         [](const fs::path& dir, const Files&) {
             EXPECT_TRUE(fs::is_directory(dir / "out.mus"));
             const Files left = files_in(dir);
             EXPECT_EQ(left.at("out.lst"), "old lst");
             EXPECT_EQ(left.at("out.sym"), "old sym");
             EXPECT_FALSE(holds_temporary_file(left));
         }},
        {"the earlier image removed", kScenarios[4], "close",
         [](const fs::path& dir) { fs::remove(dir / "out.mus"); }, 0, "",
         [](const fs::path& dir, const Files& clean) { EXPECT_EQ(files_in(dir), clean); }},
    };
    for (const Meddling& c : cases) {
        ScratchDir dir;
        fs::create_directory(dir.path() / "out");
        prepare(dir.path(), c.scenario);
        Files clean_after;
        std::vector<std::string> operations;
        {
            ScratchDir clean_dir;
            fs::create_directory(clean_dir.path() / "out");
            prepare(clean_dir.path(), c.scenario);
            FaultyFileSystem files;
            ASSERT_EQ(run_in(clean_dir.path(), c.scenario, files), 0) << c.what;
            clean_after = files_in(clean_dir.path());
            operations = files.done;
        }
        const auto step = std::find(operations.begin(), operations.end(), c.operation);
        ASSERT_NE(step, operations.end()) << c.what;
        FaultyFileSystem files;
        files.fail_at = static_cast<int>(step - operations.begin()) + 1;
        files.meddle = [&] { c.meddle(dir.path()); };
        std::string err;
        EXPECT_EQ(run_in(dir.path(), c.scenario, files, &err), c.status) << c.what << ": " << err;
        EXPECT_EQ(err, c.err) << c.what;
        c.check(dir.path(), clean_after);
    }
}

// Runs the scenario in a child process whose `k`-th file operation brings `signal`;
// gives how the child ended and what it left.
std::pair<int, Files> run_signalled(const Scenario& scenario, int k, int signal) {
    ScratchDir dir;
    prepare(dir.path(), scenario);
    const pid_t child = ::fork();
    if (child == 0) {
        // A signal that dumps core by default leaves no core file among the outputs.
        const struct rlimit no_core {};
        ::setrlimit(RLIMIT_CORE, &no_core);
        install_signal_cleanup();
        FaultyFileSystem files;
        files.fail_at = k;
        files.signal = signal;
        ::_exit(run_in(dir.path(), scenario, files) + 100);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return {status, files_in(dir.path())};
}

TEST(CommitFaults, ASignalAtEveryStepLeavesOutputsBeforeOrAfter) {
    for (const Scenario& scenario : {kScenarios[1], kScenarios[3]}) {
        const CleanRun clean = clean_run(scenario);
        Files before;
        {
            ScratchDir dir;
            prepare(dir.path(), scenario);
            before = files_in(dir.path());
        }
        for (int k = 1; k <= static_cast<int>(clean.operations.size()); ++k) {
            for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
                const std::string step = scenario.what + ", signal " + std::to_string(signal) +
                                         " at step " + std::to_string(k) + " (" +
                                         clean.operations[k - 1] + ")";
                const auto [status, left] = run_signalled(scenario, k, signal);
                EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << step;
                EXPECT_TRUE(left == before || left == clean.after) << step;
            }
        }
    }
}

// Every signal that ends a run by default removes its temporary files, whatever its
// kind: those a user sends, those of a limit the system sets, the real-time ones, and
// those of a fault. A sanitizer's handler of the fault signals stays in place.
TEST(CommitFaults, EverySignalThatEndsTheRunRemovesItsTemporaryFiles) {
    const Scenario& scenario = kScenarios[1];
    const CleanRun clean = clean_run(scenario);
    const auto write = std::find(clean.operations.begin(), clean.operations.end(), "write");
    ASSERT_NE(write, clean.operations.end());
    Files before;
    {
        ScratchDir dir;
        prepare(dir.path(), scenario);
        before = files_in(dir.path());
    }
    std::vector<int> signals = {SIGQUIT, SIGUSR1, SIGALRM,  SIGVTALRM,    SIGPROF,
                                SIGIO,   SIGPWR,  SIGXCPU,  SIGSYS,       SIGTRAP,
                                SIGABRT, SIGILL,  SIGRTMIN, SIGRTMIN + 3, SIGRTMAX};
#ifdef SIGSTKFLT
    signals.push_back(SIGSTKFLT);
#endif
    if (!kSanitized) {
        signals.insert(signals.end(), {SIGSEGV, SIGBUS, SIGFPE});
    }
    for (const int signal : signals) {
        const auto [status, left] =
            run_signalled(scenario, static_cast<int>(write - clean.operations.begin()) + 1, signal);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << strsignal(signal);
        EXPECT_EQ(left, before) << strsignal(signal);
    }
}

// A signal ignored when the run starts stays ignored, one at its default is caught.
TEST(CommitFaults, ASignalIgnoredAtTheStartStaysIgnored) {
    const pid_t child = ::fork();
    if (child == 0) {
        std::signal(SIGHUP, SIG_IGN);
        install_signal_cleanup();
        struct sigaction hup {};
        struct sigaction term {};
        ::sigaction(SIGHUP, nullptr, &hup);
        ::sigaction(SIGTERM, nullptr, &term);
        ::_exit(hup.sa_handler == SIG_IGN && term.sa_handler != SIG_DFL ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// A real signal, sent once a temporary file is there, while a large listing is being
// written: the run ends by it with every output as it was, or with every output new.
TEST(CommitFaults, ARealSignalDuringALargeBuild) {
    std::string effects = "beep 1\n{\nend\n}\n";
    for (int i = 0; i < 400000; ++i) {
        effects += "; a comment line that the listing shows\n";
    }
    ScratchDir dir;
    const Scenario scenario{"large",
                            {{"fx.txt", effects}},
                            {{"fx.equ", "old equ"}, {"fx.sfx", "old sfx"}, {"fx.lst", "old lst"}},
                            {"-l", "fx.lst", "0", "fx.txt"}};
    prepare(dir.path(), scenario);
    const Files before = files_in(dir.path());
    const auto temporary_made = [&](pid_t run) {
        for (const fs::directory_entry& entry : fs::directory_iterator(dir.path())) {
            if (entry.path().filename().string().starts_with(".bvxc-")) {
                ::kill(run, SIGTERM);
                return true;
            }
        }
        return false;
    };
    const RunResult run =
        run_bvxc_binary(dir.path(), scenario.args, {.while_running = temporary_made});
    const Files left = files_in(dir.path());
    EXPECT_FALSE(holds_temporary_file(left));
    if (run.signal) {
        EXPECT_EQ(*run.signal, SIGTERM);
        EXPECT_TRUE(left == before || left.at("fx.lst").size() > 1000000);
    } else {
        // The run finished before the signal came.
        EXPECT_EQ(run.exit_status, 0) << run.err;
    }
}

}  // namespace
