/*
 * Prints what the walks found, as a list of events and as a summary. report_events merges the
 * records of the tracks into one list by time, and event_text words each record by its kind.
 * report_summary gives one line for each track, adds up the commands that make no sound, and tells
 * when the tracks end at different ticks. Both only read the finished tracks, which have no faults
 * by then, since play_tracks returns none after one.
 */
#include <cstdio>

#include "bvxplay/bvxplay.h"
#include "bvxplay/messages.h"
#include "music/track_commands.h"

namespace bvxplay {

namespace {

std::string frequency_text(double hertz) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", hertz);
    return text;
}

// What sounds or happens at one event, as --events prints it.
std::string event_text(const Told& told, const SongImage& image, const Symbols* symbols) {
    using Kind = TimelineEvent::Kind;
    // For a loop pass this is the number of the pass, not a duration, as the Gatherer stored it.
    const std::string ticks = std::to_string(told.ticks);
    const std::string instrument = std::to_string(told.instrument);
    switch (told.kind) {
        case Kind::note:
            return message_text(play_msg::event_note,
                                {key_name(setting_key(told.pitch)),
                                 frequency_text(preview_frequency(told.pitch)), instrument, ticks});
        case Kind::noise:
            // A noise has no key or frequency to show, so its pitch is printed as the plain
            // number.
            return message_text(play_msg::event_noise,
                                {std::to_string(told.pitch), instrument, ticks});
        case Kind::rest:
            return message_text(play_msg::event_rest, {ticks});
        case Kind::wait:
            return message_text(play_msg::event_wait, {ticks});
        case Kind::loop_pass:
            return message_text(play_msg::event_loop_pass, {ticks, std::to_string(told.passes)});
        case Kind::call:
            return message_text(play_msg::event_call, {block_name(told.target, image, symbols)});
        case Kind::return_:
            return message_text(play_msg::event_return, {});
        case Kind::end:
            return message_text(play_msg::event_end, {});
        case Kind::unsounded:
            break;
    }
    // Here `pitch` is the command's operand, and the opcode picks the keyword printed before it.
    return message_text(play_msg::event_unsounded,
                        {track_opcodes[told.opcode].keyword, std::to_string(told.pitch)});
}

// How a track's walk ended, as its summary line says.
std::string setting_count(const std::array<uint64_t, kTrackOpcodeCount>& settings,
                          TrackOpcode opcode) {
    // The value of an opcode is its index in the counts, the same index that report_summary adds
    // them up by.
    return std::to_string(settings[static_cast<std::size_t>(opcode)]);
}

// Words the way a walk stopped: at an end, at the length, or past the image. Faults don't need a
// case, because play_tracks gives no tracks after one.
std::string ending_text(const TrackPlay& play, const SongImage& image, const Symbols* symbols) {
    const Walk& walk = play.walk;
    switch (walk.end) {
        case WalkEnd::end:
            return message_text(play_msg::ended_by_end, {});
        case WalkEnd::length_cut:
            return message_text(play_msg::ended_by_cut, {});
        default:
            break;
    }
    // Set only with symbols, when one block ran into the next or the last block had no end.
    // Without them the plain message is used.
    if (play.ran_on_from) {
        return message_text(play_msg::ended_past_image_from,
                            {block_name(*play.ran_on_from, image, symbols)});
    }
    return message_text(play_msg::ended_past_image, {});
}

}  // namespace

void report_events(const SongImage& image, const std::array<TrackPlay, kMaxTracks>& tracks,
                   const Settings& settings, const Symbols* symbols, Reporter& reporter) {
    // The tracks' events merged by tick, the lower track first at one tick.
    std::array<std::size_t, kMaxTracks> next{};
    for (;;) {
        std::optional<std::size_t> first;
        for (std::size_t t = 0; t < kMaxTracks; ++t) {
            // Picks the earliest record not yet printed. The strict comparison leaves a tie to the
            // lower track, and each track's records must already be in order of tick. With ticks 0
            // and 24 in track 0 and 0 and 12 in track 1, the order is 0, 0, 12, 24, with track 0
            // first at tick 0.
            if (next[t] < tracks[t].told.size() &&
                (!first || tracks[t].told[next[t]].tick < tracks[*first].told[next[*first]].tick)) {
                first = t;
            }
        }
        if (!first) {
            return;
        }
        // Moves on only the track whose record is printed; the others offer the same one again in
        // the next round.
        const Told& told = tracks[*first].told[next[*first]++];
        // The block is the labelled one around the event. Without symbols, or before the first
        // label, it is the block the walk recorded.
        reporter.report(
            {}, play_msg::event_line,
            {std::to_string(told.tick), seconds_text(told.tick, settings.tick_rate),
             std::to_string(*first),
             block_name(block_holding(told.offset, symbols).value_or(told.block), image, symbols),
             event_text(told, image, symbols)});
    }
}

void report_summary(const SongImage& image, const std::array<TrackPlay, kMaxTracks>& tracks,
                    const Settings& settings, const Symbols* symbols,
                    const std::vector<std::string>& written, Reporter& reporter) {
    reporter.report({}, play_msg::summary_preview, {settings.image});
    // Summed over all tracks that aren't repeats, the muted ones included.
    std::array<uint64_t, kTrackOpcodeCount> unsounded{};
    std::string ends;
    std::optional<uint64_t> common_end;
    bool drift = false;
    for (std::size_t t = 0; t < kMaxTracks; ++t) {
        const std::string track = std::to_string(t);
        // A repeat gets its own line and is left out of the rest, so its empty walk can't look
        // like a track that ends at tick 0.
        if (image.repeats[t]) {
            reporter.report({}, play_msg::summary_track_silent,
                            {track, std::to_string(*image.repeats[t])});
            continue;
        }
        const Walk& walk = tracks[t].walk;
        reporter.report(
            {}, play_msg::summary_track,
            {track, std::to_string(walk.ticks), seconds_text(walk.ticks, settings.tick_rate),
             std::to_string(walk.notes), std::to_string(walk.noises), std::to_string(walk.rests),
             std::to_string(walk.loop_passes), std::to_string(walk.calls),
             ending_text(tracks[t], image, symbols)});
        // Muting adds a line but changes no numbers: the track still counts towards the song's
        // length and the drift.
        if (!settings.sounding[t]) {
            reporter.report({}, play_msg::summary_muted);
        }
        for (std::size_t op = 0; op < unsounded.size(); ++op) {
            unsounded[op] += walk.settings[op];
        }
        ends += (ends.empty() ? "" : ", ") +
                message_text(play_msg::drift_track, {track, std::to_string(walk.ticks)});
        // Each end is compared with that of the track before, which is enough: if all neighbours
        // agree, all ends do. Ends of 96, 96 and 95 set `drift` at the third, and it stays set.
        // The comparison has to come before common_end is replaced below.
        drift = drift || (common_end && *common_end != walk.ticks);
        common_end = walk.ticks;
    }
    const uint64_t ticks = song_ticks(image, tracks);
    reporter.report({}, play_msg::summary_song,
                    {std::to_string(ticks), seconds_text(ticks, settings.tick_rate)});
    if (drift) {
        // The list of ends is gathered for every track walked but printed only when they differ.
        reporter.report({}, play_msg::summary_drift, {ends});
    }
    reporter.report(
        {}, play_msg::summary_unsounded,
        {setting_count(unsounded, TrackOpcode::pan), setting_count(unsounded, TrackOpcode::pitch),
         setting_count(unsounded, TrackOpcode::sample),
         setting_count(unsounded, TrackOpcode::priority)});
    for (const std::string& file : written) {
        reporter.report({}, play_msg::summary_wrote, {file});
    }
}

}  // namespace bvxplay
