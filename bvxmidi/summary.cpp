/*
 * Turns a finished voice plan and the figures gathered about it into the closing report, handing
 * each statement to the Reporter as a message with its values already made into text.
 * report_summary goes through the voices first, then the totals, then what report_left_out finds
 * missing, and ends with the image size and the command line. The plan is only read, and a remark
 * that hangs on a count is sent only when that count is above zero.
 */
#include <cstdio>

#include "bvxmidi/bvxmidi.h"
#include "bvxmidi/messages.h"
#include "text/hex_text.h"

namespace bvxmidi {

namespace {

// A timing error with up to two decimals, trailing zeros left out.
std::string error_text(double ticks) {
    std::array<char, 32> text{};
    std::snprintf(text.data(), text.size(), "%.2f", ticks);
    std::string shown = text.data();
    // The format puts a point before the two decimals, and that point stops the loop before it
    // reaches zeros of the whole part: 10.00 becomes "10." here and "10" below, while 0.50 becomes
    // 0.5.
    while (shown.back() == '0') {
        shown.pop_back();
    }
    if (shown.back() == '.') {
        shown.pop_back();
    }
    return shown;
}

std::string joined(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& word : words) {
        text += (text.empty() ? "" : ", ") + word;
    }
    return text;
}

// Adds the plus sign that std::to_string leaves out: 5 gives +5, -12 stays -12 and zero has no
// sign.
std::string signed_text(int value) {
    return (value > 0 ? "+" : "") + std::to_string(value);
}

// What the plan left out and why, a line each.
void report_left_out(const Voicing& plan, const SongSummary& song, Reporter& reporter) {
    // The first tracks by name, the others counted together.
    constexpr std::size_t kTracksNamed = 3;
    std::size_t more_tracks = 0;
    std::size_t more_notes = 0;
    // tracks_left and tracks_left_notes are read by the same index, so they must run in parallel.
    // With five tracks left out, three get a line each and the last two share one line with their
    // notes added up.
    for (std::size_t t = 0; t < song.tracks_left.size(); ++t) {
        if (t < kTracksNamed) {
            reporter.report({}, bvxmidi_msg::summary_track_left_out,
                            {song.tracks_left[t], std::to_string(song.tracks_left_notes[t])});
        } else {
            ++more_tracks;
            more_notes += song.tracks_left_notes[t];
        }
    }
    if (more_tracks > 0) {
        reporter.report({}, bvxmidi_msg::summary_tracks_left_out,
                        {std::to_string(more_tracks), std::to_string(more_notes)});
    }
    // count_left_out keeps percussion, notes too short and the notes of wholly unplayed tracks out
    // of this number, so it repeats none of them.
    if (plan.chords_left > 0) {
        reporter.report({}, bvxmidi_msg::summary_chords_left_out,
                        {std::to_string(plan.chords_left)});
    }
    if (plan.percussion_left > 0) {
        reporter.report({}, bvxmidi_msg::summary_percussion_left_out,
                        {std::to_string(plan.percussion_left)});
    }
    if (!plan.too_short.empty()) {
        const std::string count = std::to_string(plan.too_short.size());
        // With no option text in keeps_short there is nothing to suggest, so the message carries
        // the count alone.
        if (song.keeps_short.empty()) {
            reporter.report({}, bvxmidi_msg::summary_short_no_rate, {count});
        } else {
            reporter.report({}, bvxmidi_msg::summary_short_left_out, {count, song.keeps_short});
        }
    }
    if (song.pitch_bends > 0) {
        reporter.report({}, bvxmidi_msg::summary_pitch_bends_left_out,
                        {std::to_string(song.pitch_bends)});
    }
    if (song.tempo_changes > 0) {
        reporter.report({}, bvxmidi_msg::summary_tempo_drift,
                        {std::to_string(song.tempo_changes), error_text(song.drift)});
    }
}

}  // namespace

void report_summary(const std::vector<VoiceSummary>& voices, const Voicing& plan,
                    const SongSummary& song, const Settings& settings, std::string_view command,
                    Reporter& reporter) {
    for (std::size_t v = 0; v < voices.size(); ++v) {
        const VoiceSummary& voice = voices[v];
        reporter.report({}, bvxmidi_msg::summary_voice,
                        {std::to_string(v + 1), voice.file, voice.description,
                         std::to_string(voice.written), error_text(voice.largest_error),
                         std::to_string(voice.length), std::to_string(voice.bytes)});
        // plan.tune is an index into the plan's voices, so the summaries must come in the same
        // order. When no tune was chosen the comparison is false for each voice.
        if (plan.tune == v) {
            reporter.report({}, bvxmidi_msg::summary_tune,
                            {std::to_string(plan.tune_kept), std::to_string(plan.tune_notes),
                             std::to_string(plan.tune_elsewhere)});
        }
        if (voice.loops > 0) {
            reporter.report({}, bvxmidi_msg::summary_loops, {std::to_string(voice.loops)});
        }
        if (voice.blocks > 0) {
            reporter.report({}, bvxmidi_msg::summary_calls,
                            {std::to_string(voice.calls), std::to_string(voice.blocks)});
        }
        if (voice.pitch.out_of_range > 0) {
            reporter.report({}, bvxmidi_msg::summary_out_of_range,
                            {std::to_string(voice.pitch.out_of_range), joined(voice.pitch.names)});
            // Asks whether a transposition is present, not whether it is nonzero.
            if (voice.pitch.transpose) {
                reporter.report({}, bvxmidi_msg::summary_transpose,
                                {signed_text(*voice.pitch.transpose)});
            } else {
                reporter.report({}, bvxmidi_msg::summary_no_transpose);
            }
        }
    }
    // The bound leaves out percussion and notes that round to nothing, while the written count
    // includes those a voice does play, so it can be the larger of the two.
    reporter.report({}, bvxmidi_msg::summary_written,
                    {std::to_string(plan.written), std::to_string(song.file_notes),
                     std::to_string(plan.bound)});
    report_left_out(plan, song, reporter);
    const std::size_t image_size = song.image_size;
    // Bytes from the base to the end of a 64 KiB address space. With a base of 0xC000 the room is
    // 16384: an image of 16384 bytes fits with 0 to spare, and one of 16400 is 16 too long.
    const std::size_t room = 0x10000 - settings.base;
    const std::string base = address_text(settings.base);
    // Comparing first keeps the unsigned differences below from wrapping.
    if (image_size <= room) {
        reporter.report({}, bvxmidi_msg::summary_fits,
                        {std::to_string(image_size), base, std::to_string(room - image_size)});
    } else {
        reporter.report({}, bvxmidi_msg::summary_too_long,
                        {std::to_string(image_size), base, std::to_string(image_size - room)});
    }
    reporter.report({}, bvxmidi_msg::summary_command, {command});
}

}  // namespace bvxmidi
