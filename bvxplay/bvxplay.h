// bvxplay: a music image of bvxc heard and timed without the target. The tracks'
// timelines are walked as the driver plays them (music/timeline.h); what sounds is
// pitch and rhythm, one pulse voice a track, never the instruments' own sound.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "files/output_file.h"
#include "midi/midi_writer.h"
#include "music/image_layout.h"
#include "music/timeline.h"
#include "report/reporter.h"

namespace bvxplay {

inline constexpr double kDefaultTickRate = 60;
inline constexpr uint32_t kDefaultSampleRate = 44100;
inline constexpr double kDefaultLength = 600;
inline constexpr double kMaxLength = 3600;
// Far more events than a song plays in the longest preview; few enough that loops of
// no ticks end in a moment, with what they kept in memory.
inline constexpr uint64_t kEventBudget = uint64_t{1} << 20;

struct Settings {
    std::string image;
    std::string wav;  // SONG.wav unless -o names it
    bool write_wav = true;
    std::optional<std::string> midi;
    bool events = false;
    std::optional<std::string> symbols;
    double tick_rate = kDefaultTickRate;
    uint32_t sample_rate = kDefaultSampleRate;
    std::array<bool, kMaxTracks> sounding{true, true, true, true};
    double length = kDefaultLength;
};

struct CommandLine {
    Settings settings;
    bool help = false;
    bool version = false;
};

// The options and the image's name; none after reporting what is wrong.
std::optional<CommandLine> read_command_line(const std::vector<std::string>& args,
                                             Reporter& reporter);
std::string options_help();

// A music image read for playing: its header's tracks, where its music data may lie.
struct SongImage {
    std::vector<uint8_t> bytes;
    uint16_t base = 0;
    std::size_t music_from = 0;  // after the header and the instrument address tables
    std::array<std::size_t, kMaxTracks> starts{};
    // A track whose main block and priority 0 repeat an earlier track's main block is
    // what bvxc writes for a track without a source: it stays silent.
    std::array<std::optional<std::size_t>, kMaxTracks> repeats{};

    MusicImage view() const { return {bytes, base, music_from}; }
};
std::optional<SongImage> read_song_image(const std::string& name, Reporter& reporter);
// The same of bytes already read (at most 64 KiB), `name` naming them in messages.
std::optional<SongImage> song_image(std::vector<uint8_t> bytes, const std::string& name,
                                    Reporter& reporter);

// Block labels by image offset, from a symbols file of bvxc.
struct Symbols {
    std::map<std::size_t, std::string> blocks;
};
std::optional<Symbols> read_symbols(const std::string& name, const SongImage& image,
                                    Reporter& reporter);
// A block's label when the symbols name it, else its address.
std::string block_name(std::size_t offset, const SongImage& image, const Symbols* symbols);
// The start of the block the symbols say holds the byte at `offset`; none without
// symbols or before their first block.
std::optional<std::size_t> block_holding(std::size_t offset, const Symbols* symbols);

// What one voice sounds, in ticks: a note (or noise) from its event to the next note,
// noise, note-off rest or the track's end.
struct Sound {
    uint64_t start = 0;
    uint64_t end = 0;
    uint16_t pitch = 0;
    uint8_t instrument = 0;
    bool noise = false;
};

// One event of the timeline as --events prints it.
struct Told {
    uint64_t tick = 0;
    TimelineEvent::Kind kind = TimelineEvent::Kind::end;
    uint8_t opcode = 0;
    uint8_t instrument = 0;
    uint16_t pitch = 0;  // also the value of an unsounded event
    uint32_t ticks = 0;  // also a loop pass
    uint32_t passes = 0;
    uint32_t block = 0;   // the offset of the block being played
    uint32_t offset = 0;  // the event's own offset
    uint32_t target = 0;  // a call's target
};

struct TrackPlay {
    Walk walk;
    // With symbols: the first block the track ran on from into the block after it.
    std::optional<std::size_t> ran_on_from;
    std::vector<Sound> sounds;
    std::vector<Told> told;  // only for --events
};

// Walks every track of the image; none after reporting a track that can't be played.
std::optional<std::array<TrackPlay, kMaxTracks>> play_tracks(const SongImage& image,
                                                             const Settings& settings,
                                                             const Symbols* symbols,
                                                             Reporter& reporter);

// The ticks of the song: the longest track, the silent ones left out.
uint64_t song_ticks(const SongImage& image, const std::array<TrackPlay, kMaxTracks>& tracks);

// The note a timer setting plays at the default tuning: its MIDI key (60 is c.4), and
// its name as the sources write it.
uint8_t setting_key(uint16_t setting);
std::string key_name(uint8_t key);
// The frequency the preview sounds a setting at: the timer's over the default tuning.
double preview_frequency(uint16_t setting);

// The WAV file of the sounding tracks, 16-bit PCM, mono, `ticks` long, handed to
// `sink` a piece at a time.
void write_wav(const SongImage& image, const std::array<TrackPlay, kMaxTracks>& tracks,
               const Settings& settings, uint64_t ticks, const TextSink& sink);
// A WAV header for `samples` 16-bit mono samples at `sample_rate`.
std::string wav_header(uint64_t samples, uint32_t sample_rate);

// The Standard MIDI File of the sounding tracks, one driver tick a MIDI tick.
midi::SongToWrite midi_song(const SongImage& image, const std::array<TrackPlay, kMaxTracks>& tracks,
                            const Settings& settings, const Symbols* symbols, uint64_t ticks);

void report_events(const SongImage& image, const std::array<TrackPlay, kMaxTracks>& tracks,
                   const Settings& settings, const Symbols* symbols, Reporter& reporter);
void report_summary(const SongImage& image, const std::array<TrackPlay, kMaxTracks>& tracks,
                    const Settings& settings, const Symbols* symbols,
                    const std::vector<std::string>& written, Reporter& reporter);

// Seconds of `ticks` at the tick rate, as the summary and the timeline print them.
std::string seconds_text(uint64_t ticks, double tick_rate);

int run_bvxplay(const std::vector<std::string>& args, Reporter& reporter);

}  // namespace bvxplay
