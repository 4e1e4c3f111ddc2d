#include <algorithm>

#include "bvxmidi/bvxmidi.h"

namespace bvxmidi {

std::vector<PlacedNote> place_notes(const PlannedVoice& voice, const midi::Song& song,
                                    const DriverClock& clock, const Settings& settings,
                                    InstrumentChooser& chooser, double& largest_error) {
    // The program of each channel and the key signature at each note's start: the
    // changes in tick order, followed along with the notes, which come in start order.
    std::array<int, 16> program{};
    std::size_t next_change = 0;
    bool flat_key = false;
    std::size_t next_key = 0;
    std::vector<PlacedNote> notes;
    notes.reserve(voice.notes.size());
    for (const TimedNote& timed : voice.notes) {
        const midi::Note& note = song.notes[timed.note];
        while (next_change < song.programs.size() &&
               song.programs[next_change].tick <= note.start) {
            const midi::ProgramChange& change = song.programs[next_change++];
            program[change.channel] = change.program;
        }
        while (next_key < song.keys.size() && song.keys[next_key].tick <= note.start) {
            flat_key = song.keys[next_key++].sharps < 0;
        }
        // The end of a note cut short, or kept as one tick, is no timing error.
        largest_error = std::max(largest_error, clock.error(note.start, timed.start));
        if (timed.end == snap(clock.at(note.end), settings.grid)) {
            largest_error = std::max(largest_error, clock.error(note.end, timed.end));
        }
        const int used = note.channel == kPercussionChannel ? kDrumProgram : program[note.channel];
        notes.push_back({note.key + settings.transpose, chooser.instrument_for(used), timed.start,
                         timed.end, flat_key});
    }
    return notes;
}

}  // namespace bvxmidi
