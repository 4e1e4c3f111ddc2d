// A checked song as the editor's requests see it: the check, and each source's text
// (the editor's while it is open, else the file's) with the names it shows.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bvxlsp/positions.h"
#include "bvxlsp/song_check.h"
#include "bvxlsp/source_scan.h"

struct SongSource {
    std::string path;
    SourceKind kind = SourceKind::track;
    std::string text;
    std::vector<std::size_t> starts;
    ScannedSource scan;
    // The readers' number of each line's first piece: a line of 255 characters or more
    // is read as pieces of 255, each numbered as a line.
    std::vector<int64_t> first_pieces;

    // The line (1-based) that holds the readers' line `piece`.
    int64_t line_of_piece(int64_t piece) const;
    // The readers' number of the first piece of line `number`.
    int64_t piece_of_line(int64_t number) const;

    // Line `number` (1-based) without its line end.
    std::string_view line(int64_t number) const {
        return number < 1 ? std::string_view() : line_text(text, starts, number - 1);
    }
};

// A place in a source: a line (1-based) and the bytes of it from `start` to `end`.
struct SourceRange {
    std::string path;
    int64_t line = 0;
    std::size_t start = 0;
    std::size_t end = 0;
};

struct SongView {
    CheckedSong checked;
    std::vector<SongSource> sources;  // in reading order

    const SongSource* find(std::string_view path) const {
        for (const SongSource& source : sources) {
            if (source.path == path) {
                return &source;
            }
        }
        return nullptr;
    }
};

// The view of `checked`, each source's text taken from `texts` or read from its file.
SongView view_song(CheckedSong checked, const SourceTexts& texts);

// The word of `line` that holds byte `byte` (or ends there), and where it begins; none
// on a blank or inside a comment.
std::optional<WordAt> word_at(std::string_view line, std::size_t byte);
