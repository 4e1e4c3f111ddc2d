/*
 * Walks the tracks of a song image and gathers what they sound, and when. play_tracks hands
 * walk_track a Gatherer for each track that isn't a repeat; the Gatherer turns the timeline's
 * events into sounds with a start and an end and, when events are to be printed, into Told
 * records. A fault in one track is reported and gives up the whole song. The functions after it
 * turn the results into the song's length, frequencies, MIDI keys and text for the reports and the
 * output files.
 */
#include <cmath>

#include "bvxplay/bvxplay.h"
#include "bvxplay/messages.h"
#include "instruments/instruments.h"
#include "music/notes.h"
#include "text/hex_text.h"

namespace bvxplay {

namespace {

// Gathers what a track sounds, and its events when they are printed.
class Gatherer : public TimelineVisitor {
  public:
    Gatherer(TrackPlay& play, bool keep_events, const Symbols* symbols)
        : play_(play), keep_events_(keep_events), symbols_(symbols) {}

    // Takes each event through three separate steps: it looks for a block that ran on into the
    // next, ends or starts a sound, and keeps a record to print. The events must arrive in the
    // order of the walk, as the first two steps depend on what came before.
    void on_event(const TimelineEvent& event) override {
        using Kind = TimelineEvent::Kind;
        // Only the first block that ran on is kept, and without symbols there are no block borders
        // to compare.
        if (symbols_ != nullptr && !play_.ran_on_from) {
            // An event right after the one before, in another block: that block ran on.
            const std::optional<std::size_t> block = block_holding(event.offset, symbols_);
            if (event.offset == previous_end_ && block != previous_block_ && previous_block_) {
                play_.ran_on_from = previous_block_;
            }
            previous_block_ = block;
            // After a call or a return the walk goes on elsewhere. SIZE_MAX equals no event's
            // offset, so a called block that happens to lie right behind the call isn't taken for
            // one that was run into.
            previous_end_ = event.kind == Kind::call || event.kind == Kind::return_
                                ? SIZE_MAX
                                : event.offset + event.event.size;
        }
        // A new note or noise ends the one before it at the same tick. A wait matches neither
        // branch, so the sound goes on through it.
        if (event.kind == Kind::note || event.kind == Kind::noise) {
            stop(event.tick);
            // The end equals the start until stop sets the real one.
            sounding_ = Sound{event.tick, event.tick, event.pitch, event.instrument,
                              event.kind == Kind::noise};
        } else if (event.kind == Kind::rest || event.kind == Kind::end) {
            stop(event.tick);
        }
        if (keep_events_) {
            Told told;
            told.tick = event.tick;
            told.kind = event.kind;
            told.opcode = static_cast<uint8_t>(event.event.opcode);
            told.instrument = event.instrument;
            // For a command that makes no sound, `pitch` carries its operand instead: the word if
            // the opcode takes a pitch, otherwise the plain value.
            told.pitch = event.kind == Kind::unsounded ? event.event.word : event.pitch;
            if (event.kind == Kind::unsounded &&
                track_opcodes[told.opcode].operands != TrackOperands::pitch) {
                told.pitch = event.event.value;
            }
            // A loop pass takes its number into `ticks`, and event_text prints it as the pass out
            // of `passes`.
            told.ticks = event.kind == Kind::loop_pass ? event.pass : event.ticks;
            told.passes = event.passes;
            told.block = static_cast<uint32_t>(event.block);
            told.offset = static_cast<uint32_t>(event.offset);
            told.target = static_cast<uint32_t>(event.target);
            play_.told.push_back(told);
        }
    }

    // The sounding note or noise ends at `tick`.
    void stop(uint64_t tick) {
        // A sound that ends at the tick it began is dropped, so every Sound kept has an end after
        // its start. With nothing sounding, the call does nothing, and so it can be repeated.
        if (sounding_ && tick > sounding_->start) {
            sounding_->end = tick;
            play_.sounds.push_back(*sounding_);
        }
        sounding_.reset();
    }

  private:
    // Refers to the caller's TrackPlay, which must outlive the Gatherer; sounds and events are
    // added to it directly.
    TrackPlay& play_;
    bool keep_events_;
    const Symbols* symbols_;
    std::optional<Sound> sounding_;
    std::optional<std::size_t> previous_block_;
    // No event starts at SIZE_MAX, so the first one never seems to follow another.
    std::size_t previous_end_ = SIZE_MAX;
};

// `none` shares the last message only to give the switch a result; play_tracks asks for a reason
// only after a walk that ended in a fault.
const Message& fault_reason(WalkFault fault) {
    switch (fault) {
        case WalkFault::unknown_opcode:
            return play_msg::fault_unknown_opcode;
        case WalkFault::cut_off:
            return play_msg::fault_cut_off;
        case WalkFault::call_outside:
            return play_msg::fault_call_outside;
        case WalkFault::calls_too_deep:
            return play_msg::fault_calls_too_deep;
        case WalkFault::loops_too_deep:
            return play_msg::fault_loops_too_deep;
        case WalkFault::stray_endloop:
            return play_msg::fault_stray_endloop;
        case WalkFault::stray_return:
            return play_msg::fault_stray_return;
        case WalkFault::event_budget:
        case WalkFault::none:
            break;
    }
    return play_msg::fault_event_budget;
}

// What a fault's reason says, filled in.
std::string fault_text(const Walk& walk, const SongImage& image) {
    const Message& reason = fault_reason(walk.fault);
    // Read whatever the fault is, so fault_at has to be an offset within the image.
    const uint8_t byte = image.bytes[walk.fault_at];
    switch (walk.fault) {
        case WalkFault::unknown_opcode:
            return message_text(reason, {std::to_string(byte)});
        case WalkFault::call_outside:
            // The address called is the word right after the opcode at fault_at.
            return message_text(reason, {address_text(word_at(image.bytes, walk.fault_at + 1))});
        case WalkFault::calls_too_deep:
            return message_text(reason, {std::to_string(kMaxCallDepth)});
        case WalkFault::loops_too_deep:
            return message_text(reason, {std::to_string(kMaxOpenLoops)});
        case WalkFault::event_budget:
            return message_text(reason, {std::to_string(kEventBudget)});
        default:
            return message_text(reason, {});
    }
}

}  // namespace

std::optional<std::array<TrackPlay, kMaxTracks>> play_tracks(const SongImage& image,
                                                             const Settings& settings,
                                                             const Symbols* symbols,
                                                             Reporter& reporter) {
    std::array<TrackPlay, kMaxTracks> tracks;
    WalkLimits limits;
    // Rounded down, so that no tick passes the length asked for: 0.99 seconds at 50 Hz is 49.5,
    // which gives 49 ticks.
    limits.ticks = static_cast<uint64_t>(std::floor(settings.length * settings.tick_rate));
    limits.events = kEventBudget;
    for (std::size_t t = 0; t < kMaxTracks; ++t) {
        // The TrackPlay of a repeat stays empty, with no sounds or events; song_ticks and
        // report_summary test `repeats` again before they use its walk.
        if (image.repeats[t]) {
            continue;
        }
        TrackPlay& play = tracks[t];
        Gatherer gatherer(play, settings.events, symbols);
        play.walk = walk_track(image.view(), image.starts[t], limits, &gatherer);
        // A walk cut at the length can leave a note sounding, which ends here at the last tick. It
        // has to come after the walk is stored, as its ticks are the end.
        gatherer.stop(play.walk.ticks);
        if (play.walk.end == WalkEnd::past_image && !play.ran_on_from && symbols != nullptr) {
            // The last block has no end or return of its own.
            play.ran_on_from = block_holding(image.bytes.size() - 1, symbols);
        }
        if (play.walk.end == WalkEnd::fault) {
            reporter.report(
                {}, play_msg::track_fault,
                {std::to_string(t), fault_text(play.walk, image),
                 address_text(static_cast<int64_t>((image.base + play.walk.fault_at) & 0xFFFFU)),
                 block_name(play.walk.fault_block, image, symbols)});
            // Without tracks preview stops before it writes, so a fault in any one track means no
            // output at all.
            return std::nullopt;
        }
    }
    return tracks;
}

// The longest track sets the length of the song, for which the others fall silent early. Repeats
// are passed over, as they were never walked.
uint64_t song_ticks(const SongImage& image, const std::array<TrackPlay, kMaxTracks>& tracks) {
    uint64_t ticks = 0;
    for (std::size_t t = 0; t < kMaxTracks; ++t) {
        if (!image.repeats[t]) {
            ticks = std::max(ticks, tracks[t].walk.ticks);
        }
    }
    return ticks;
}

// Takes the default tuning back out of the timer's frequency, which puts it on the same scale as
// semitone_frequency; setting_key compares the two.
double preview_frequency(uint16_t setting) {
    return setting_frequency(setting) / kDefaultTuning;
}

// The table is built on the first call and only read after that.
uint8_t setting_key(uint16_t setting) {
    // For each setting, the key of c.-1 (0) to g.9 (127) nearest the timer's pitch among
    // those that give it at the default tuning; a setting no key gives, the nearest key.
    static const std::array<uint8_t, 1024> keys = [] {
        std::array<uint8_t, 1024> table{};
        std::array<double, 1024> distance{};
        // Marks a setting that no key has reached; a finite distance in octaves is far smaller.
        // The second loop looks for exactly this value.
        distance.fill(1e9);
        for (int key = 0; key < 128; ++key) {
            const double frequency = semitone_frequency(key - 69);
            const uint16_t given = timer_setting(frequency, kDefaultTuning);
            const double away = std::abs(std::log2(frequency / preview_frequency(given)));
            // With the strict comparison the lower key keeps the setting when two are equally far
            // away.
            if (away < distance[given]) {
                distance[given] = away;
                table[given] = static_cast<uint8_t>(key);
            }
        }
        for (std::size_t s = 0; s < table.size(); ++s) {
            if (distance[s] == 1e9) {
                // Twelve keys to an octave, counted from key 69 at 440 Hz: 880 Hz is one octave up
                // and gives 81.
                const double key =
                    69 + 12 * std::log2(preview_frequency(static_cast<uint16_t>(s)) / 440.0);
                table[s] = static_cast<uint8_t>(std::clamp(std::lround(key), 0L, 127L));
            }
        }
        return table;
    }();
    // The low ten bits keep the index within the 1024 entries: 0x401 reads entry 1.
    return keys[setting & 0x3FFU];
}

// Key 60 is 5 times 12 with nothing over, so it is "c." in octave 5 - 1, "c.4"; key 0 gives
// "c.-1".
std::string key_name(uint8_t key) {
    static constexpr std::array<std::string_view, 12> kNames = {"c.", "cs", "d.", "ds", "e.", "f.",
                                                                "fs", "g.", "gs", "a.", "as", "b."};
    return std::string(kNames[key % 12]) + std::to_string(key / 12 - 1);
}

std::string seconds_text(uint64_t ticks, double tick_rate) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", static_cast<double>(ticks) / tick_rate);
    return text;
}

}  // namespace bvxplay
