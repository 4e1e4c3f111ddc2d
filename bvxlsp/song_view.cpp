/*
 * Joins a checked song with the texts of its sources, and converts between line numbers and the
 * piece numbers that arise where long lines are read in parts. view_song fills first_pieces for
 * each source, and the two SongSource methods search that table.
 */
#include "bvxlsp/song_view.h"

#include <algorithm>
#include <fstream>

namespace {

// The text of the file `path`, no further than the largest source the compiler reads;
// empty when it can't be read.
std::string file_text(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::string text;
    if (!file) {
        return text;
    }
    char chunk[1 << 16];
    // The last, partial read fails but still has a count, so it is appended; the next one counts 0
    // and ends the loop.
    while (text.size() < kMaxSourceSize && file.read(chunk, sizeof chunk).gcount() > 0) {
        text.append(chunk, static_cast<std::size_t>(file.gcount()));
    }
    return text;
}

// The characters of a piece the readers read a long line in.
constexpr std::size_t kPieceSize = 255;

}  // namespace

int64_t SongSource::line_of_piece(int64_t piece) const {
    const auto after = std::upper_bound(first_pieces.begin(), first_pieces.end(), piece);
    return std::max<int64_t>(after - first_pieces.begin(), 1);
}

int64_t SongSource::piece_of_line(int64_t number) const {
    if (number < 1 || first_pieces.empty()) {
        return number;
    }
    // A number past the last line gives the last line's first piece.
    return first_pieces[std::min<std::size_t>(static_cast<std::size_t>(number),
                                              first_pieces.size()) -
                        1];
}

SongView view_song(CheckedSong checked, const SourceTexts& texts) {
    SongView view;
    view.checked = std::move(checked);
    for (const std::string& path : view.checked.song.sources()) {
        if (path.empty()) {
            continue;
        }
        SongSource source;
        source.path = path;
        source.kind = view.checked.song.kind_of(path).value_or(SourceKind::track);
        const auto open = texts.find(path);
        source.text = open != texts.end() ? open->second : file_text(path);
        source.starts = line_starts(source.text);
        source.scan = scan_source(source.text, source.kind);
        int64_t piece = 1;
        source.first_pieces.reserve(source.starts.size());
        for (std::size_t line = 0; line < source.starts.size(); ++line) {
            source.first_pieces.push_back(piece);
            // A line of 254 characters takes one piece, one of 255 takes two and one of 600 takes
            // three.
            piece += static_cast<int64_t>(line_text(source.text, source.starts, line).size() /
                                          kPieceSize) +
                     1;
        }
        view.sources.push_back(std::move(source));
    }
    return view;
}

std::optional<WordAt> word_at(std::string_view line, std::size_t byte) {
    for (const WordAt& word : line_words(line)) {
        // The end is included, so a cursor right behind a word still finds it.
        if (byte >= word.start && byte <= word.start + word.text.size()) {
            return word;
        }
    }
    return std::nullopt;
}
