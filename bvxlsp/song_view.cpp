#include "bvxlsp/song_view.h"

#include <fstream>
#include <sstream>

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
    while (text.size() < kMaxSourceSize && file.read(chunk, sizeof chunk).gcount() > 0) {
        text.append(chunk, static_cast<std::size_t>(file.gcount()));
    }
    return text;
}

}  // namespace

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
        view.sources.push_back(std::move(source));
    }
    return view;
}

std::optional<WordAt> word_at(std::string_view line, std::size_t byte) {
    for (const WordAt& word : line_words(line)) {
        if (byte >= word.start && byte <= word.start + word.text.size()) {
            return word;
        }
    }
    return std::nullopt;
}
