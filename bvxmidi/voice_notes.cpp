#include <algorithm>

#include "bvxmidi/bvxmidi.h"

namespace bvxmidi {

PlacedVoice place_notes(const Voice& voice, const midi::Song& song, const DriverClock& clock,
                        const Settings& settings, InstrumentChooser& chooser) {
    PlacedVoice placed;
    placed.counts.in_file = voice.notes.size();
    // The program of each channel at each note's start: the changes in tick order,
    // followed along with the notes, which come in start order.
    std::array<int, 16> program{};
    std::size_t next_change = 0;
    std::vector<Played> notes;
    notes.reserve(voice.notes.size());
    for (const midi::Note& note : voice.notes) {
        while (next_change < song.programs.size() &&
               song.programs[next_change].tick <= note.start) {
            const midi::ProgramChange& change = song.programs[next_change++];
            program[change.channel] = change.program;
        }
        const int64_t start = clock.at(note.start);
        const int64_t end = clock.at(note.end);
        if (end <= start) {
            ++placed.counts.dropped;
            continue;
        }
        placed.counts.largest_error =
            std::max({placed.counts.largest_error, clock.error(note.start, start),
                      clock.error(note.end, end)});
        const int used = note.channel == kPercussionChannel ? kDrumProgram : program[note.channel];
        notes.push_back({note.key + settings.transpose, chooser.instrument_for(used), start, end});
    }
    placed.notes = reduce_chords(std::move(notes), settings.chords, placed.counts.chords_reduced);
    placed.counts.written = placed.notes.size();
    return placed;
}

}  // namespace bvxmidi
