/*
 * Thins overlapping notes to a single line that never sounds two at once. After sorting, each note
 * meets just the last one kept: it follows it, cuts it short or is dropped whole. `reduced` is
 * added to, never reset, so callers can sum over several calls.
 */
#include <algorithm>

#include "bvxmidi/bvxmidi.h"

namespace bvxmidi {

std::vector<Played> reduce_chords(std::vector<Played> notes, ChordRule rule, std::size_t& reduced) {
    const auto preferred = [rule](const Played& a, const Played& b) {
        return rule == ChordRule::highest ? a.key > b.key : a.key < b.key;
    };
    // Where notes begin together, the one kept comes first.
    std::stable_sort(notes.begin(), notes.end(), [&](const Played& a, const Played& b) {
        return a.start != b.start ? a.start < b.start : preferred(a, b);
    });
    std::vector<Played> kept;
    kept.reserve(notes.size());
    for (const Played& note : notes) {
        // Ends are exclusive: a note starting at 10 follows one ending at 10.
        if (kept.empty() || note.start >= kept.back().end) {
            kept.push_back(note);
            continue;
        }
        // A cut counts as well as a drop.
        ++reduced;
        Played& sounding = kept.back();
        // With `highest`, key 60 over 0-10 and key 64 over 4-8 give 60 over 0-4, then 64; 60 does
        // not resume at 8. The later start keeps the cut note from shrinking to nothing.
        if (preferred(note, sounding) && note.start > sounding.start) {
            sounding.end = note.start;
            kept.push_back(note);
        }
    }
    return kept;
}

}  // namespace bvxmidi
