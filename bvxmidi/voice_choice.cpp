/*
 * Turns requests for voices, by track number, channel number or track name, into lists of note
 * indexes in the form plan_voices takes. choose_voices resolves them in order through named_voice,
 * which gathers the matching notes with track_voice or channel_voice. The first request that
 * cannot be met is reported and ends the whole choice, so the caller gets a voice for each request
 * or nothing. Numbers count from 1 in requests and messages, from 0 in the song.
 */
#include <algorithm>

#include "bvxmidi/bvxmidi.h"
#include "bvxmidi/messages.h"
#include "text/one_line.h"

namespace bvxmidi {

namespace {

Voice track_voice(const midi::Song& song, std::size_t track) {
    Voice voice{"track " + track_label(song, track), {}};
    for (std::size_t i = 0; i < song.notes.size(); ++i) {
        if (song.notes[i].track == track) {
            // Indexes into song.notes, in rising order. time_notes keeps the same indexes, so
            // plan_voices can look up a note's timing with them.
            voice.notes.push_back(i);
        }
    }
    return voice;
}

Voice channel_voice(const midi::Song& song, uint8_t channel) {
    Voice voice{"channel " + std::to_string(channel + 1), {}};
    for (std::size_t i = 0; i < song.notes.size(); ++i) {
        if (song.notes[i].channel == channel) {
            voice.notes.push_back(i);
        }
    }
    return voice;
}

std::string quoted(std::string_view name) {
    std::string text = "\"";
    append_one_line(text, name);
    return text + "\"";
}

std::optional<Voice> named_voice(const midi::Song& song, const VoiceRequest& request,
                                 std::string_view file, Reporter& reporter) {
    switch (request.kind) {
        case VoiceRequest::Kind::track:
            if (request.number > song.tracks.size()) {
                reporter.report(
                    {std::string(file)}, bvxmidi_msg::no_such_track,
                    {std::to_string(request.number), std::to_string(song.tracks.size())});
                return std::nullopt;
            }
            return track_voice(song, request.number - 1);
        case VoiceRequest::Kind::channel:
            // A channel without notes gives an empty voice, which choose_voices then turns away.
            return channel_voice(song, static_cast<uint8_t>(request.number - 1));
        case VoiceRequest::Kind::name:
            break;
    }
    std::vector<std::size_t> named;
    for (std::size_t track = 0; track < song.tracks.size(); ++track) {
        // The match is exact, case included. The search goes on after a hit because tracks may
        // share a name; in that case none is picked and their numbers are listed, as in "2, 5".
        if (song.tracks[track].name == request.name) {
            named.push_back(track);
        }
    }
    if (named.empty()) {
        reporter.report({std::string(file)}, bvxmidi_msg::no_track_named, {quoted(request.name)});
        return std::nullopt;
    }
    if (named.size() > 1) {
        std::string tracks;
        for (const std::size_t track : named) {
            tracks += (tracks.empty() ? "" : ", ") + std::to_string(track + 1);
        }
        reporter.report({std::string(file)}, bvxmidi_msg::several_tracks_named,
                        {quoted(request.name), tracks});
        return std::nullopt;
    }
    return track_voice(song, named[0]);
}

}  // namespace

// The index must be that of an existing track: 1 gives 2 "Bass", or just 2 when the track has no
// name.
std::string track_label(const midi::Song& song, std::size_t track) {
    std::string text = std::to_string(track + 1);
    if (!song.tracks[track].name.empty()) {
        text += " " + quoted(song.tracks[track].name);
    }
    return text;
}

std::optional<std::vector<Voice>> choose_voices(const midi::Song& song,
                                                const std::vector<VoiceRequest>& requests,
                                                std::string_view file, Reporter& reporter) {
    std::vector<Voice> voices;
    for (const VoiceRequest& request : requests) {
        std::optional<Voice> voice = named_voice(song, request, file, reporter);
        if (!voice) {
            return std::nullopt;
        }
        if (voice->notes.empty()) {
            // Each earlier request added one voice, so the size plus one is this request's place
            // in the list.
            reporter.report({}, bvxmidi_msg::voice_without_notes,
                            {std::to_string(voices.size() + 1), request.written});
            return std::nullopt;
        }
        voices.push_back(std::move(*voice));
    }
    // No requests give an empty list, which is distinct from the nullopt of a failure.
    return voices;
}

}  // namespace bvxmidi
