// Prints what read_song makes of each file named, for tests/midi_corpus_check.py to
// compare with an independent reader: per track its note count, the end of its last
// note, its end tick and a digest of every note's pairing (key, channel, start, end);
// the song's length in seconds. A refused file prints its fault.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "midi/midi_song.h"

namespace {

void print_summary(const char* name, const midi::Song& song) {
    std::vector<uint64_t> counts(song.tracks.size());
    std::vector<uint64_t> last_ends(song.tracks.size());
    std::vector<uint64_t> digests(song.tracks.size());
    for (const midi::Note& note : song.notes) {
        ++counts[note.track];
        last_ends[note.track] = std::max(last_ends[note.track], note.end);
        // A sum, so that the order notes are listed in does not matter; unsigned
        // arithmetic wraps as Python's modulo 2^64 does.
        digests[note.track] +=
            (note.start * 1000003u + note.end) * 257u + note.key * 16u + note.channel;
    }
    std::printf("file %s format %u tracks %zu\n", name, song.format, song.tracks.size());
    for (std::size_t i = 0; i < song.tracks.size(); ++i) {
        std::printf("track %zu notes %llu last_note_end %llu end %llu pairs %llu\n", i,
                    static_cast<unsigned long long>(counts[i]),
                    static_cast<unsigned long long>(last_ends[i]),
                    static_cast<unsigned long long>(song.tracks[i].end),
                    static_cast<unsigned long long>(digests[i]));
    }
    std::printf("seconds %.6f\n", midi::seconds_at(song, song.end));
}

}  // namespace

int main(int argc, char** argv) {
    int status = 0;
    for (int i = 1; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
        const auto song = midi::read_song(bytes);
        if (!song) {
            std::printf("file %s refused: fault %d track %lld offset %llu value %llu\n", argv[i],
                        static_cast<int>(song.error().fault),
                        song.error().track ? static_cast<long long>(*song.error().track) : -1LL,
                        static_cast<unsigned long long>(song.error().offset),
                        static_cast<unsigned long long>(song.error().value));
            status = 1;
            continue;
        }
        print_summary(argv[i], *song);
    }
    return status;
}
