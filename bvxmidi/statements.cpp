#include <algorithm>

#include "bvxmidi/bvxmidi.h"

namespace bvxmidi {

std::vector<Statement> voice_statements(const std::vector<PlacedNote>& notes, int64_t length) {
    std::vector<Statement> statements;
    statements.reserve(2 * notes.size() + 1);
    int64_t now = 0;
    for (const PlacedNote& note : notes) {
        if (note.start > now) {
            statements.push_back({false, 0, 0, note.start - now, false});
        }
        statements.push_back({true, note.key, note.instrument, note.end - note.start, note.flat});
        now = note.end;
    }
    if (length > now) {
        statements.push_back({false, 0, 0, length - now, false});
    }
    return statements;
}

Bars bar_lines(const midi::Song& song, const DriverClock& clock, int64_t length,
               std::size_t limit) {
    // A bar's length in MIDI ticks from the time signature; under an SMPTE division,
    // which counts no beats, one second.
    const auto bar_ticks = [&song](const midi::TimeSignature* signature) -> uint64_t {
        if (song.division.smpte) {
            return static_cast<uint64_t>(song.division.frames_per_second) *
                   static_cast<uint64_t>(song.division.ticks_per_frame);
        }
        const uint64_t numerator = signature != nullptr ? signature->numerator : 4;
        const uint64_t denominator = signature != nullptr ? signature->denominator : 4;
        const uint64_t quarter = song.division.ticks_per_quarter;
        return std::max<uint64_t>(1, 4 * quarter * numerator / denominator);
    };
    Bars bars;
    std::size_t next = 0;
    const midi::TimeSignature* signature = nullptr;
    uint64_t bar_start = 0;
    // Bars are counted as they are made, so that bars shorter than a driver tick end
    // the search as soon as more bars do.
    for (std::size_t bar = 0; bar <= limit; ++bar) {
        while (next < song.signatures.size() && song.signatures[next].tick <= bar_start) {
            signature = &song.signatures[next++];
        }
        const int64_t at = clock.at(bar_start);
        if (at >= length) {
            return bars;
        }
        if (bars.lines.empty() || at > bars.lines.back()) {
            bars.lines.push_back(at);
            bars.numbers.push_back(static_cast<uint32_t>(bar + 1));
        }
        uint64_t following = bar_start + bar_ticks(signature);
        // A signature that changes inside a bar begins a new bar there.
        if (next < song.signatures.size() && song.signatures[next].tick < following) {
            following = song.signatures[next].tick;
        }
        bar_start = following;
    }
    // More bars than the search is bounded to: no cuts at all.
    return {};
}

}  // namespace bvxmidi
