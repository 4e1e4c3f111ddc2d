// A song built in process as bvxc builds it, on the editor's texts of its open sources:
// the one-line records of every error, warning and note, the tables the build read,
// and each source line's address and bytes as the listing shows them.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "bvxlsp/project.h"
#include "driver/run.h"

// One record of the JSON form.
struct Record {
    std::string file;  // empty for none
    int64_t line = 0;  // 0 for none
    int64_t column = 0;
    std::string severity;  // error, warning or note
    std::string name;      // the warning's name
    std::string text;
    std::string hint;
};

// A source line as the listing shows it.
struct ListedLine {
    std::string address;  // "$4010"
    std::string bytes;    // "02 00 FD 01", empty for a line that produced none
};

struct CheckedSong {
    Song song;
    std::vector<Record> records;
    InstrumentTable instruments;
    BlockLists lists;
    std::optional<LineRecord> record;
    bool built = false;
    std::string image;  // the music image of a song that built
    // By source name and line number, for a song that built.
    std::map<std::pair<std::string, int64_t>, ListedLine, std::less<>> listed;
};

// Builds `song`, reading the sources `texts` holds from there and the others from
// their files, and writing no file.
CheckedSong check_song(const Song& song, const SourceTexts& texts);

// The listing's source lines by source and line, read from its text.
std::map<std::pair<std::string, int64_t>, ListedLine, std::less<>> listed_lines(
    std::string_view listing, const std::vector<std::string>& sources);
