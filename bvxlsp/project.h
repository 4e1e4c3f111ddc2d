// The project file: the runs of bvxc that make a workspace's outputs, one command line
// per line, as make runs them; and the song a source is checked in, from it or, without
// one, assumed from the source and its folder.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "driver/invocation.h"
#include "driver/run.h"
#include "files/project_file.h"

// The project file (kProjectFileName) is looked for in a source's folder and the folders
// above it.

// The driver ticks a second when the project file sets none.
inline constexpr double kDefaultTickRate = 60;

// A line of the project file that says no run, and why.
struct ProjectProblem {
    int64_t line = 0;  // 1-based
    std::string text;
};

// One run of the project file: the command line's arguments after the program name.
struct ProjectRun {
    int64_t line = 0;  // 1-based
    std::vector<std::string> arguments;
    double tick_rate = kDefaultTickRate;
};

struct Project {
    std::string path;    // of the project file
    std::string folder;  // the folder the runs' names are relative to
    std::vector<ProjectRun> runs;
    std::vector<ProjectProblem> problems;
};

// The words of a line as a shell splits a plain command line: runs of blanks separate
// them, quotes ('...', "...") and backslashes keep what they hold; none for an open quote.
std::optional<std::vector<std::string>> split_words(std::string_view line);

// The runs and the problems of the project file `path`, holding `text`.
Project read_project(const std::string& path, std::string_view text);

// How a song is checked.
enum class SongCheck {
    build,             // a whole run, as bvxc makes it
    instruments_only,  // an instrument source alone: read and laid out
    tracks_only,       // track sources without their instruments: names of instruments unknown
};

// What a source is checked in: the run that reads it.
struct Song {
    Invocation invocation;  // every name made absolute
    SongCheck check = SongCheck::build;
    double tick_rate = kDefaultTickRate;
    std::string project;       // the project file that names the run, if one does
    int64_t project_line = 0;  // and its line
    std::string assumed;       // without one, the song that was assumed, said in a diagnostic

    // The sources of the song, in reading order (the instrument source first).
    std::vector<std::string> sources() const;
    // The kind the song reads `path` as; none when it is none of its sources.
    std::optional<SourceKind> kind_of(std::string_view path) const;
};

// `name` as a run's argument gives it, made absolute against `folder` and with its "."
// and ".." parts taken out.
std::string absolute_name(const std::string& folder, const std::string& name);

// The invocation the run's arguments make, its names absolute against `folder`; none
// with `problem` saying why when bvxc would refuse the command line.
std::optional<Invocation> project_invocation(const ProjectRun& run, const std::string& folder,
                                             std::string& problem);
