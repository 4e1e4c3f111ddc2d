#include <algorithm>

#include "bvxmidi/bvxmidi.h"
#include "bvxmidi/messages.h"
#include "text/one_line.h"

namespace bvxmidi {

namespace {

std::string track_description(const midi::Song& song, std::size_t track) {
    std::string text = "track " + std::to_string(track + 1);
    if (!song.tracks[track].name.empty()) {
        text += " \"";
        append_one_line(text, song.tracks[track].name);
        text += '"';
    }
    return text;
}

Voice track_voice(const midi::Song& song, std::size_t track, bool with_percussion) {
    Voice voice{track_description(song, track), {}};
    for (const midi::Note& note : song.notes) {
        if (note.track == track && (with_percussion || note.channel != kPercussionChannel)) {
            voice.notes.push_back(note);
        }
    }
    return voice;
}

Voice channel_voice(const midi::Song& song, uint8_t channel) {
    Voice voice{"channel " + std::to_string(channel + 1), {}};
    for (const midi::Note& note : song.notes) {
        if (note.channel == channel) {
            voice.notes.push_back(note);
        }
    }
    return voice;
}

std::optional<Voice> named_voice(const midi::Song& song, const VoiceRequest& request,
                                 std::string_view file, Reporter& reporter) {
    switch (request.kind) {
        case VoiceRequest::Kind::track:
            if (request.number > song.tracks.size()) {
                reporter.report(
                    {}, midi_msg::no_such_track,
                    {std::to_string(request.number), file, std::to_string(song.tracks.size())});
                return std::nullopt;
            }
            return track_voice(song, request.number - 1, true);
        case VoiceRequest::Kind::channel:
            return channel_voice(song, static_cast<uint8_t>(request.number - 1));
        case VoiceRequest::Kind::name:
            break;
    }
    for (std::size_t track = 0; track < song.tracks.size(); ++track) {
        if (song.tracks[track].name == request.name) {
            return track_voice(song, track, true);
        }
    }
    std::string quoted = "\"";
    append_one_line(quoted, request.name);
    reporter.report({}, midi_msg::no_track_named, {quoted + "\"", file});
    return std::nullopt;
}

// Up to four voices with the most notes, ties by file order, then in file order:
// tracks of a file with several, channels of a file of one track; percussion left out.
// The notes are counted in one pass and only the voices chosen are gathered, so that
// a file of many tracks costs no more than its notes.
std::vector<Voice> busiest_voices(const midi::Song& song) {
    const bool by_track = song.tracks.size() > 1;
    std::vector<std::size_t> counts(by_track ? song.tracks.size() : 16, 0);
    for (const midi::Note& note : song.notes) {
        if (note.channel != kPercussionChannel) {
            ++counts[by_track ? note.track : note.channel];
        }
    }
    std::vector<std::size_t> order(counts.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return counts[a] > counts[b]; });
    std::vector<std::size_t> chosen;
    for (const std::size_t i : order) {
        if (chosen.size() < kMaxVoices && counts[i] > 0) {
            chosen.push_back(i);
        }
    }
    std::sort(chosen.begin(), chosen.end());
    std::vector<Voice> voices;
    for (const std::size_t i : chosen) {
        voices.push_back(by_track ? track_voice(song, i, false)
                                  : channel_voice(song, static_cast<uint8_t>(i)));
    }
    return voices;
}

}  // namespace

std::optional<std::vector<Voice>> choose_voices(const midi::Song& song,
                                                const std::vector<VoiceRequest>& requests,
                                                std::string_view file, Reporter& reporter) {
    if (requests.empty()) {
        std::vector<Voice> voices = busiest_voices(song);
        if (voices.empty()) {
            reporter.report({}, midi_msg::no_notes, {file});
            return std::nullopt;
        }
        return voices;
    }
    std::vector<Voice> voices;
    for (const VoiceRequest& request : requests) {
        std::optional<Voice> voice = named_voice(song, request, file, reporter);
        if (!voice) {
            return std::nullopt;
        }
        if (voice->notes.empty()) {
            reporter.report({}, midi_msg::voice_without_notes,
                            {std::to_string(voices.size() + 1), request.written});
            return std::nullopt;
        }
        voices.push_back(std::move(*voice));
    }
    return voices;
}

}  // namespace bvxmidi
