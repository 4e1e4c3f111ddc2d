// bvxplay against readers of its own: its WAV files measured by sox, its MIDI files
// read by mido, and its reading of hostile images, in process.
#include "bvxplay/bvxplay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <regex>
#include <sstream>

#include "instruments/instruments.h"
#include "music/notes.h"
#include "tests/support.h"

namespace fs = std::filesystem;

namespace {

bool installed(const std::string& programs) {
    return std::system(("command -v " + programs + " >/dev/null").c_str()) == 0;
}

// What a shell command prints on standard output and error, run in `dir`.
std::string output_of(const std::string& command, const fs::path& dir) {
    const fs::path log = dir / "command.log";
    const std::string line =
        "cd '" + dir.string() + "' && (" + command + ") >'" + log.string() + "' 2>&1";
    EXPECT_EQ(std::system(line.c_str()), 0) << command << ":\n" << read_file(log);
    return read_file(log);
}

constexpr std::string_view kInstruments = "lead\n{\nend\n}\n\ndrum\n{\nend\n}\n";

// Builds song.mus in `dir` from the track sources, with bvxc.
void build_song(const fs::path& dir, const std::vector<std::string>& tracks) {
    write_file(dir / "inst.txt", std::string(kInstruments));
    std::vector<std::string> args = {"$4000", "song.mus", "inst.txt"};
    for (std::size_t t = 0; t < tracks.size(); ++t) {
        const std::string name = "t" + std::to_string(t) + ".txt";
        write_file(dir / name, tracks[t]);
        args.push_back(name);
    }
    const RunResult built = run_bvxc_binary(dir, args);
    ASSERT_EQ(built.exit_status, 0) << built.err;
}

RunResult run_bvxplay(const fs::path& dir, const std::vector<std::string>& args) {
    return run_binary(BVXPLAY_BINARY, dir, args);
}

// A number sox's `stat` prints after `label`.
double stat_value(const std::string& stat, const std::string& label) {
    const std::size_t at = stat.find(label);
    EXPECT_NE(at, std::string::npos) << label << " in:\n" << stat;
    return at == std::string::npos ? -1 : std::strtod(stat.c_str() + at + label.size(), nullptr);
}

// The frequency of the pulse wave in a window of a WAV file, read by sox as text: the
// whole periods between its first and its last rising zero crossing, over the time
// between them.
double measured_frequency(const fs::path& dir, double from, double seconds) {
    std::istringstream lines(output_of(
        "sox song.wav -t dat - trim " + std::to_string(from) + " " + std::to_string(seconds), dir));
    std::optional<double> first;
    double last = 0;
    int periods = -1;
    double before = 0;
    for (std::string line; std::getline(lines, line);) {
        double time = 0;
        double value = 0;
        if (line.starts_with(";") || std::sscanf(line.c_str(), "%lf %lf", &time, &value) != 2) {
            continue;
        }
        if (before < 0 && value >= 0) {
            first = first.value_or(time);
            last = time;
            ++periods;
        }
        before = value;
    }
    return first && periods > 0 ? periods / (last - *first) : 0;
}

// Notes across the timer's range, half a second each with silence between: each
// measured within the timer's step there of the note's own frequency.
TEST(Preview, EveryNoteSoundsAtItsPitchAsSoxReadsIt) {
    if (!installed("sox")) {
        GTEST_SKIP() << "sox is not installed (.ci/run installs it)";
    }
    const std::vector<std::pair<std::string, int>> notes = {
        {"a.1", -36}, {"c.2", -33}, {"g.2", -26}, {"e.3", -17}, {"a.3", -12},
        {"c.4", -9},  {"a.4", 0},   {"e.5", 7},   {"b.5", 14},  {"fs6", 21},
        {"c.7", 27},  {"a.7", 36},  {"c.8", 39}};
    std::string track = "main 1\n{\nusing lead\n";
    for (const auto& note : notes) {
        track += note.first + " 30\nrest 30\n";
    }
    track += "end\n}\n";
    ScratchDir dir;
    build_song(dir.path(), {track});
    ASSERT_EQ(run_bvxplay(dir.path(), {"song.mus"}).exit_status, 0);
    for (std::size_t n = 0; n < notes.size(); ++n) {
        SCOPED_TRACE(notes[n].first);
        const double wanted = semitone_frequency(notes[n].second);
        const uint16_t setting = timer_setting(wanted, kDefaultTuning);
        const double step =
            std::abs(bvxplay::preview_frequency(setting) -
                     bvxplay::preview_frequency(static_cast<uint16_t>(setting + 1)));
        EXPECT_NEAR(measured_frequency(dir.path(), n + 0.05, 0.4), wanted, step);
    }
}

// The WAV holds the song's ticks at the tick rate, at every sample rate, as sox reads
// it, and its header says 16-bit mono PCM.
TEST(Preview, TheWavLastsTheSongsTicksAtTheTickRate) {
    if (!installed("sox soxi")) {
        GTEST_SKIP() << "sox is not installed (.ci/run installs it)";
    }
    ScratchDir dir;
    // 3 + 2 + 300 + 7 ticks: a note, a rest, a long note, a wait.
    build_song(dir.path(), {"main 1\n{\nusing lead\na.4 3\nrest 2\nc.4 300\nwait 7\nend\n}\n"});
    for (const auto& [tick_rate, sample_rate] :
         {std::pair{"60", 44100}, std::pair{"50", 8000}, std::pair{"120.5", 192000}}) {
        SCOPED_TRACE(std::string(tick_rate) + " " + std::to_string(sample_rate));
        const RunResult run = run_bvxplay(dir.path(), {"--tick-rate", tick_rate, "--sample-rate",
                                                       std::to_string(sample_rate), "song.mus"});
        ASSERT_EQ(run.exit_status, 0) << run.err;
        EXPECT_NE(run.out.find("Song: 312 ticks"), std::string::npos) << run.out;
        const std::string info = output_of("soxi song.wav", dir.path());
        EXPECT_NE(info.find("Channels       : 1"), std::string::npos) << info;
        EXPECT_NE(info.find("Sample Rate    : " + std::to_string(sample_rate)), std::string::npos);
        EXPECT_NE(info.find("16-bit Signed Integer PCM"), std::string::npos) << info;
        const double samples =
            stat_value(output_of("sox song.wav -n stat", dir.path()), "Samples read:");
        EXPECT_EQ(samples, std::round(312 * sample_rate / std::strtod(tick_rate, nullptr)));
    }
}

// The MIDI file as mido reads it: a tempo track, then a track per music track; each
// note at its tick on its track's channel for as long as it sounds (a wait goes on
// sounding, a note-off rest ends it), an sfx event as percussion on channel 10.
TEST(Preview, TheMidiFileHoldsTheTimelinesNotesAsMidoReadsThem) {
    if (std::system("/usr/bin/python3 -c 'import mido' 2>/dev/null") != 0) {
        GTEST_SKIP() << "mido is not installed (.ci/run installs python3-mido)";
    }
    ScratchDir dir;
    build_song(dir.path(),
               {"main 1\n{\nusing lead\na.4 20\nwait 10\nrest 5\nloop 2\nc.5 300\nendloop\n"
                "using drum\nsfx 10\nend\n}\n",
                "bass 2\n{\nusing lead\ncall riff\ncall riff\nend\n}\nriff\n{\nusing lead\n"
                "a.2 12\nrest 12\nreturn\n}\n"});
    const RunResult run = run_bvxplay(dir.path(), {"--no-wav", "--midi", "song.mid", "song.mus"});
    ASSERT_EQ(run.exit_status, 0) << run.err;
    write_file(dir.path() / "read.py",
               "import mido\n"
               "song = mido.MidiFile('song.mid')\n"
               "print(song.type, len(song.tracks), song.ticks_per_beat)\n"
               "for number, track in enumerate(song.tracks):\n"
               "    now, on = 0, {}\n"
               "    for m in track:\n"
               "        now += m.time\n"
               "        if m.type == 'set_tempo':\n"
               "            print(number, 'tempo', m.tempo)\n"
               "        if m.type == 'note_on' and m.velocity > 0:\n"
               "            on[(m.channel, m.note)] = now\n"
               "        elif m.type in ('note_on', 'note_off'):\n"
               "            start = on.pop((m.channel, m.note))\n"
               "            print(number, m.channel + 1, m.note, start, now - start)\n");
    EXPECT_EQ(output_of("/usr/bin/python3 read.py", dir.path()),
              "1 5 60\n"
              "0 tempo 1000000\n"
              // a.4 from 0 through the wait to the rest; c.5 twice, 300 ticks each; the
              // drum's sfx on channel 10
              "1 1 69 0 30\n"
              "1 1 72 35 300\n"
              "1 1 72 335 300\n"
              "1 10 38 635 10\n"
              // a.2 twice, in the called block
              "2 2 45 0 12\n"
              "2 2 45 24 12\n");
}

// Hostile images in process: every prefix of the example tune, and the tune with
// bytes changed at random, end with a message and exit status 1, or play.
TEST(Preview, HostileImagesEndWithAMessage) {
    ScratchDir dir;
    const std::string tune = decode_hex(
        read_file(fs::path(BVXC_CASES_DIR) / "bvxdis/example-tune/tune.mus.hex"), "tune");
    std::mt19937 random(28);
    std::vector<std::string> images;
    for (std::size_t size = 0; size < tune.size(); size += 3) {
        images.push_back(tune.substr(0, size));
    }
    for (int n = 0; n < 200; ++n) {
        std::string image = tune;
        for (std::size_t at = 0; at < image.size(); ++at) {
            if (random() % 16 == 0) {
                image[at] = static_cast<char>(random() % 256);
            }
        }
        images.push_back(image);
    }
    const std::string path = (dir.path() / "song.mus").string();
    for (const std::string& image : images) {
        write_file(path, image);
        CapturedReporter captured;
        const int status =
            bvxplay::run_bvxplay({"--no-wav", "--events", path}, captured.reporter());
        captured.reporter().flush();
        const std::string err = captured.err();
        if (status == 0) {
            EXPECT_EQ(err, "");
            EXPECT_NE(captured.out().find("Song: "), std::string::npos);
        } else {
            EXPECT_EQ(status, 1);
            EXPECT_TRUE(err.starts_with("ERROR- ")) << err;
        }
    }
}

}  // namespace
