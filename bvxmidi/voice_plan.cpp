// The voice plan: which notes of the file each of the four one-note voices plays.
#include <algorithm>
#include <array>
#include <limits>
#include <numeric>

#include "bvxmidi/bvxmidi.h"

namespace bvxmidi {

namespace {

// Words in a track's name that say it carries the tune.
constexpr std::array<std::string_view, 6> kTuneWords = {"melody", "lead",  "solo",
                                                        "vocal",  "theme", "tune"};

bool names_the_tune(std::string_view name) {
    std::string lower(name);
    for (char& c : lower) {
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    return std::any_of(kTuneWords.begin(), kTuneWords.end(), [&](std::string_view word) {
        return lower.find(word) != std::string::npos;
    });
}

bool is_percussion(const midi::Note& note) {
    return note.channel == kPercussionChannel;
}

// The voice that came free last at or before `start`, among `free_at`; none when each
// still sounds.
std::optional<std::size_t> latest_free(const std::vector<int64_t>& free_at, int64_t start) {
    std::optional<std::size_t> best;
    for (std::size_t v = 0; v < free_at.size(); ++v) {
        if (free_at[v] <= start && (!best || free_at[v] > free_at[*best])) {
            best = v;
        }
    }
    return best;
}

// The most of the notes `order` points at that `voices` one-note voices can hold, as
// voice_bound counts them.
std::size_t bound_of(std::vector<const TimedNote*> order, std::size_t voices) {
    std::stable_sort(order.begin(), order.end(),
                     [](const TimedNote* a, const TimedNote* b) { return a->end < b->end; });
    std::vector<int64_t> free_at(voices, 0);
    std::size_t held = 0;
    for (const TimedNote* note : order) {
        if (const std::optional<std::size_t> v = latest_free(free_at, note->start)) {
            free_at[*v] = note->end;
            ++held;
        }
    }
    return held;
}

// How many of the notes `notes` points at one line holds, as one_line takes them.
std::size_t line_length(std::vector<const TimedNote*> notes, const NotePreference& preferred) {
    std::stable_sort(notes.begin(), notes.end(), [&](const TimedNote* a, const TimedNote* b) {
        return a->start != b->start ? a->start < b->start : preferred(*a, *b);
    });
    std::size_t length = 0;
    const TimedNote* last = nullptr;
    for (const TimedNote* note : notes) {
        if (note->end > note->start && (last == nullptr || note->start >= last->end)) {
            ++length;
            last = note;
        }
    }
    return length;
}

}  // namespace

int64_t snap(int64_t tick, uint32_t grid) {
    const auto step = static_cast<int64_t>(grid);
    return grid <= 1 ? tick : (2 * tick + step) / (2 * step) * step;
}

int drum_rank(int key) {
    switch (key) {
        case 35:  // bass drums
        case 36:
            return 0;
        case 37:  // side stick, snares, hand clap
        case 38:
        case 39:
        case 40:
            return 1;
        case 41:  // toms
        case 43:
        case 45:
        case 47:
        case 48:
        case 50:
            return 2;
        case 42:  // hi-hats and cymbals
        case 44:
        case 46:
        case 49:
        case 51:
        case 52:
        case 53:
        case 55:
        case 57:
        case 59:
            return 3;
        default:
            return 4;
    }
}

NotePreference::NotePreference(ChordRule rule, bool drums) : rule_(rule), drums_(drums) {}

bool NotePreference::operator()(const TimedNote& a, const TimedNote& b) const {
    if (drums_ && drum_rank(a.key) != drum_rank(b.key)) {
        return drum_rank(a.key) < drum_rank(b.key);
    }
    if (a.key != b.key) {
        return rule_ == ChordRule::highest ? a.key > b.key : a.key < b.key;
    }
    return a.note < b.note;
}

std::vector<TimedNote> time_notes(const midi::Song& song, const DriverClock& clock, uint32_t grid) {
    std::vector<TimedNote> timed;
    timed.reserve(song.notes.size());
    const bool by_track = song.tracks.size() > 1;
    // Notes that begin together, as a chord's do, come one after another: their start
    // is timed once.
    uint64_t last_start = 0;
    int64_t last_at = snap(clock.at(0), grid);
    for (std::size_t i = 0; i < song.notes.size(); ++i) {
        const midi::Note& note = song.notes[i];
        if (note.start != last_start) {
            last_start = note.start;
            last_at = snap(clock.at(note.start), grid);
        }
        timed.push_back({i, note.key, by_track ? note.track : note.channel, last_at,
                         snap(clock.at(note.end), grid), note.end});
    }
    // A key struck again while it sounds: the later note cuts the earlier where it
    // starts, as one key can sound only once. The notes are gone through track by
    // track (a counting sort keeps their start order), so that the last note of each
    // channel and key is the one a new note may cut; a key's entry holds for the
    // track that wrote it only, so no track pays for clearing the table.
    std::vector<std::size_t> first_of_track(song.tracks.size() + 1, 0);
    for (const midi::Note& note : song.notes) {
        ++first_of_track[note.track + 1];
    }
    std::partial_sum(first_of_track.begin(), first_of_track.end(), first_of_track.begin());
    std::vector<std::size_t> in_track_order(song.notes.size());
    for (std::size_t i = 0; i < song.notes.size(); ++i) {
        in_track_order[first_of_track[song.notes[i].track]++] = i;
    }
    std::vector<std::size_t> last(std::size_t{16} * 128, kNoIndex);
    std::vector<uint32_t> owner(std::size_t{16} * 128, 0);
    for (const std::size_t i : in_track_order) {
        const midi::Note& read = song.notes[i];
        const std::size_t at = read.channel * 128u + read.key;
        if (owner[at] == read.track + 1 && timed[last[at]].end > timed[i].start) {
            timed[last[at]].end = std::max(timed[last[at]].start, timed[i].start);
            timed[last[at]].midi_end = std::min(timed[last[at]].midi_end, read.start);
        }
        owner[at] = read.track + 1;
        last[at] = i;
    }
    return timed;
}

std::size_t voice_bound(const std::vector<TimedNote>& notes, std::size_t voices) {
    std::vector<const TimedNote*> order;
    order.reserve(notes.size());
    for (const TimedNote& note : notes) {
        if (note.end > note.start) {
            order.push_back(&note);
        }
    }
    return bound_of(std::move(order), voices);
}

std::vector<TimedNote> one_line(std::vector<TimedNote> notes, const NotePreference& preferred,
                                std::vector<TimedNote>& left) {
    std::stable_sort(notes.begin(), notes.end(), [&](const TimedNote& a, const TimedNote& b) {
        return a.start != b.start ? a.start < b.start : preferred(a, b);
    });
    std::vector<TimedNote> line;
    line.reserve(notes.size());
    left.reserve(left.size() + notes.size());
    for (const TimedNote& note : notes) {
        if (note.end > note.start && (line.empty() || note.start >= line.back().end)) {
            line.push_back(note);
        } else {
            left.push_back(note);
        }
    }
    return line;
}

std::vector<std::vector<TimedNote>> share_voices(std::vector<TimedNote> notes, std::size_t voices,
                                                 const NotePreference& preferred,
                                                 std::vector<TimedNote>& left) {
    // Taken in order of their end, each to the voice that came free last before it
    // starts: the most notes identical voices can hold. Where notes end together, the
    // first of each line's chord by the chord rule come first, then the second of
    // each, and so on, so that a chord does not push a line of another track out.
    std::stable_sort(notes.begin(), notes.end(), [&](const TimedNote& a, const TimedNote& b) {
        if (a.end != b.end) {
            return a.end < b.end;
        }
        return a.line != b.line ? a.line < b.line : preferred(a, b);
    });
    // Ranks, places and voices in 32 bits: a song holds far fewer notes.
    std::vector<uint32_t> rank(notes.size(), 0);
    for (std::size_t i = 1; i < notes.size(); ++i) {
        const bool same_chord =
            notes[i].end == notes[i - 1].end && notes[i].line == notes[i - 1].line;
        rank[i] = same_chord ? rank[i - 1] + 1 : 0;
    }
    std::vector<uint32_t> order(notes.size());
    std::iota(order.begin(), order.end(), uint32_t{0});
    std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
        if (notes[a].end != notes[b].end) {
            return notes[a].end < notes[b].end;
        }
        return rank[a] != rank[b] ? rank[a] < rank[b] : preferred(notes[a], notes[b]);
    });
    // The voice each note goes to, or `voices` for none: each voice's notes are then
    // gathered in one piece.
    const auto none = static_cast<uint32_t>(voices);
    std::vector<uint32_t> voice_of(notes.size(), none);
    std::vector<std::size_t> held(voices, 0);
    std::vector<int64_t> free_at(voices, 0);
    std::vector<uint32_t> last_line(voices, std::numeric_limits<uint32_t>::max());
    for (const uint32_t i : order) {
        const TimedNote& note = notes[i];
        std::optional<std::size_t> v =
            note.end > note.start ? latest_free(free_at, note.start) : std::nullopt;
        if (!v) {
            continue;
        }
        std::optional<std::size_t> same_line;
        for (std::size_t same = 0; same < voices; ++same) {
            if (last_line[same] == note.line && free_at[same] <= note.start &&
                (!same_line || free_at[same] > free_at[*same_line])) {
                same_line = same;
            }
        }
        v = same_line ? same_line : v;
        voice_of[i] = static_cast<uint32_t>(*v);
        ++held[*v];
        free_at[*v] = note.end;
        last_line[*v] = note.line;
    }
    std::vector<std::vector<TimedNote>> shared(voices);
    for (std::size_t v = 0; v < voices; ++v) {
        shared[v].reserve(held[v]);
    }
    left.reserve(left.size() + notes.size() -
                 std::accumulate(held.begin(), held.end(), std::size_t{0}));
    for (const uint32_t i : order) {
        if (voice_of[i] != none) {
            shared[voice_of[i]].push_back(notes[i]);
        } else {
            left.push_back(notes[i]);
        }
    }
    for (std::vector<TimedNote>& voice : shared) {
        std::sort(voice.begin(), voice.end(),
                  [](const TimedNote& a, const TimedNote& b) { return a.start < b.start; });
    }
    std::stable_sort(shared.begin(), shared.end(),
                     [](const std::vector<TimedNote>& a, const std::vector<TimedNote>& b) {
                         if (a.empty() || b.empty()) {
                             return !a.empty();
                         }
                         return a.front().line < b.front().line;
                     });
    return shared;
}

bool place_one_tick(std::vector<TimedNote>& voice, TimedNote note, int64_t length) {
    if (note.start + 1 > length) {
        return false;
    }
    // The voice's notes are in start order and do not overlap.
    const auto after = std::upper_bound(
        voice.begin(), voice.end(), note.start,
        [](int64_t start, const TimedNote& placed) { return start < placed.start; });
    const bool free_before = after == voice.begin() || (after - 1)->end <= note.start;
    const bool free_after = after == voice.end() || after->start >= note.start + 1;
    if (!free_before || !free_after) {
        return false;
    }
    note.end = note.start + 1;
    voice.insert(after, note);
    return true;
}

std::optional<std::size_t> tune_group(const midi::Song& song,
                                      const std::vector<const TimedNote*>& pool, bool by_track) {
    const std::size_t groups = by_track ? song.tracks.size() : 16;
    std::vector<std::size_t> count(groups, 0);
    std::vector<int64_t> keys(groups, 0);
    for (const TimedNote* note : pool) {
        const midi::Note& read = song.notes[note->note];
        const std::size_t group = by_track ? read.track : read.channel;
        ++count[group];
        keys[group] += note->key;
    }
    // The busiest track that names the tune.
    std::optional<std::size_t> tune;
    if (by_track) {
        for (std::size_t g = 0; g < groups; ++g) {
            if (count[g] > 0 && names_the_tune(song.tracks[g].name) &&
                (!tune || count[g] > count[*tune])) {
                tune = g;
            }
        }
    }
    if (tune) {
        return tune;
    }
    // Else the highest line: the highest mean key among the tracks (or channels) with
    // at least a quarter of the busiest one's notes, so that a few high notes are no
    // tune, and of those that play one note at a time nine times in ten, where any
    // does, so that chords are no tune.
    const std::size_t busiest = *std::max_element(count.begin(), count.end());
    std::vector<std::vector<const TimedNote*>> notes_of(groups);
    for (std::size_t g = 0; g < groups; ++g) {
        notes_of[g].reserve(4 * count[g] >= busiest ? count[g] : 0);
    }
    for (const TimedNote* note : pool) {
        const midi::Note& read = song.notes[note->note];
        const std::size_t group = by_track ? read.track : read.channel;
        if (4 * count[group] >= busiest) {
            notes_of[group].push_back(note);
        }
    }
    std::vector<bool> single(groups, false);
    bool any_single = false;
    for (std::size_t g = 0; g < groups; ++g) {
        const std::size_t line =
            line_length(std::move(notes_of[g]), NotePreference(ChordRule::highest, false));
        single[g] = count[g] > 0 && 10 * line >= 9 * count[g];
        any_single = any_single || (single[g] && 4 * count[g] >= busiest);
    }
    for (std::size_t g = 0; g < groups; ++g) {
        if (count[g] == 0 || 4 * count[g] < busiest || (any_single && !single[g])) {
            continue;
        }
        // Mean keys compared without division: keys[g] / count[g] > keys[t] / count[t].
        if (!tune ||
            static_cast<Wide>(keys[g]) * count[*tune] > static_cast<Wide>(keys[*tune]) * count[g]) {
            tune = g;
        }
    }
    return tune;
}

}  // namespace bvxmidi

namespace bvxmidi {

namespace {

// "track 2 "Bass"", "tracks 2 "Bass" and 3", "channels 1 and 2": the tracks (or the
// channels) whose notes a voice plays, the first three named and the others counted.
std::string notes_description(const midi::Song& song, const std::vector<TimedNote>& notes,
                              bool by_track) {
    std::vector<uint32_t> groups;
    for (const TimedNote& note : notes) {
        const midi::Note& read = song.notes[note.note];
        groups.push_back(by_track ? read.track : read.channel);
    }
    std::sort(groups.begin(), groups.end());
    groups.erase(std::unique(groups.begin(), groups.end()), groups.end());
    constexpr std::size_t kNamed = 3;
    std::string text = std::string(by_track ? "track" : "channel") + (groups.size() > 1 ? "s" : "");
    for (std::size_t i = 0; i < groups.size() && i < kNamed; ++i) {
        text += i == 0 ? " " : (i + 1 == groups.size() ? " and " : ", ");
        text += by_track ? track_label(song, groups[i]) : std::to_string(groups[i] + 1);
    }
    if (groups.size() > kNamed) {
        text += " and " + std::to_string(groups.size() - kNamed) + " more";
    }
    return groups.empty() ? "no notes" : text;
}

}  // namespace

Voicing plan_voices(const midi::Song& song, const std::vector<TimedNote>& timed,
                    const std::vector<Voice>& named, ChordRule rule, int64_t length) {
    Voicing plan;
    // Each named voice is one line of what it names, whatever the others name.
    std::vector<std::size_t> owner(timed.size(), kNoIndex);  // the first voice naming it
    std::vector<bool> lined(timed.size(), false);
    for (std::size_t v = 0; v < named.size(); ++v) {
        std::vector<TimedNote> notes;
        bool drums = true;
        for (const std::size_t i : named[v].notes) {
            owner[i] = owner[i] == kNoIndex ? v : owner[i];
            if (timed[i].end > timed[i].start) {
                notes.push_back(timed[i]);
                drums = drums && is_percussion(song.notes[i]);
            }
        }
        std::vector<TimedNote> left;
        plan.voices.push_back(
            {named[v].description, one_line(std::move(notes), NotePreference(rule, drums), left)});
        for (const TimedNote& note : plan.voices.back().notes) {
            lined[note.note] = true;
        }
    }
    // The planned voices share what no named voice plays, outside the percussion
    // channel; a note that rounds to nothing waits for a free tick.
    std::vector<const TimedNote*> pool;
    pool.reserve(timed.size());
    std::vector<TimedNote> short_notes;
    std::vector<std::size_t> short_owner;  // the named voice of each short note, or kNoIndex
    for (std::size_t i = 0; i < timed.size(); ++i) {
        if (timed[i].end <= timed[i].start) {
            if (owner[i] != kNoIndex || !is_percussion(song.notes[i])) {
                short_notes.push_back(timed[i]);
                short_owner.push_back(owner[i]);
            }
        } else if (!lined[i] && !is_percussion(song.notes[i])) {
            pool.push_back(&timed[i]);
        }
    }
    const NotePreference preferred(rule, false);
    std::size_t free_voices = kMaxVoices - std::min(kMaxVoices, named.size());
    const bool by_track = song.tracks.size() > 1;
    std::vector<TimedNote> left;
    std::vector<bool> in_tune(timed.size(), false);
    if (free_voices > 0 && !pool.empty()) {
        // The tune first, a voice of its own; the others share what is left.
        const std::optional<std::size_t> tune = tune_group(song, pool, by_track);
        std::size_t of_tune_count = 0;
        for (const TimedNote* note : pool) {
            const midi::Note& read = song.notes[note->note];
            const bool of_tune = tune == (by_track ? read.track : read.channel);
            in_tune[note->note] = of_tune;
            of_tune_count += of_tune ? 1 : 0;
        }
        // The notes the tune's line leaves out join the rest.
        std::vector<TimedNote> tune_notes;
        std::vector<TimedNote> rest;
        tune_notes.reserve(of_tune_count);
        rest.reserve(pool.size());
        for (const TimedNote* note : pool) {
            (in_tune[note->note] ? tune_notes : rest).push_back(*note);
        }
        plan.tune = plan.voices.size();
        plan.tune_notes = tune_notes.size();
        std::vector<TimedNote> line = one_line(std::move(tune_notes), preferred, rest);
        plan.tune_kept = line.size();
        plan.voices.push_back({notes_description(song, line, by_track), std::move(line)});
        --free_voices;
        for (std::vector<TimedNote>& voice :
             share_voices(std::move(rest), free_voices, preferred, left)) {
            if (!voice.empty()) {
                std::string description = notes_description(song, voice, by_track);
                plan.voices.push_back({std::move(description), std::move(voice)});
            }
        }
    }
    // Notes that round to nothing keep one tick where it is free: in the voice that
    // named them, else in a planned voice, the tune's last.
    for (std::size_t s = 0; s < short_notes.size(); ++s) {
        bool placed = false;
        if (short_owner[s] != kNoIndex) {
            placed = place_one_tick(plan.voices[short_owner[s]].notes, short_notes[s], length);
        } else {
            for (std::size_t v = named.size(); v < plan.voices.size() && !placed; ++v) {
                placed =
                    v != plan.tune && place_one_tick(plan.voices[v].notes, short_notes[s], length);
            }
            placed = placed || (plan.tune && place_one_tick(plan.voices[*plan.tune].notes,
                                                            short_notes[s], length));
        }
        if (!placed) {
            plan.too_short.push_back(short_notes[s]);
        }
    }
    count_left_out(song, timed, plan);
    for (std::size_t v = 0; v < plan.voices.size(); ++v) {
        for (const TimedNote& note : plan.voices[v].notes) {
            plan.tune_elsewhere += in_tune[note.note] && v != plan.tune ? 1 : 0;
        }
    }
    return plan;
}

void count_left_out(const midi::Song& song, const std::vector<TimedNote>& timed, Voicing& plan) {
    std::vector<bool> written(song.notes.size(), false);
    for (const PlannedVoice& voice : plan.voices) {
        for (const TimedNote& note : voice.notes) {
            // A note two named voices play is one note of the file.
            plan.written += written[note.note] ? 0 : 1;
            written[note.note] = true;
        }
    }
    std::vector<bool> too_short(song.notes.size(), false);
    for (const TimedNote& note : plan.too_short) {
        too_short[note.note] = true;
    }
    std::vector<std::size_t> sounding(song.tracks.size(), 0);
    std::vector<std::size_t> played(song.tracks.size(), 0);
    std::size_t unplayed = 0;
    for (std::size_t i = 0; i < song.notes.size(); ++i) {
        const midi::Note& note = song.notes[i];
        if (is_percussion(note)) {
            plan.percussion_left += written[i] ? 0 : 1;
        } else if (!too_short[i]) {
            ++sounding[note.track];
            played[note.track] += written[i] ? 1 : 0;
            unplayed += written[i] ? 0 : 1;
        }
    }
    for (uint32_t track = 0; track < song.tracks.size(); ++track) {
        if (sounding[track] > 0 && played[track] == 0) {
            plan.tracks_left.push_back({track, sounding[track]});
            unplayed -= sounding[track];
        }
    }
    plan.chords_left = unplayed;
    std::vector<const TimedNote*> outside_percussion;
    outside_percussion.reserve(timed.size());
    for (const TimedNote& note : timed) {
        if (note.end > note.start && !is_percussion(song.notes[note.note])) {
            outside_percussion.push_back(&note);
        }
    }
    plan.bound = bound_of(std::move(outside_percussion), kMaxVoices);
}

}  // namespace bvxmidi
