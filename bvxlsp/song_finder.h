// The song a source is checked in: the run of the project file above it that reads it,
// or, without one, a song assumed from the source and its folder.
#pragma once

#include <string>
#include <vector>

#include "bvxlsp/project.h"

// A project file's line that says no run, for the diagnostics of the project file.
struct ProjectFileProblems {
    std::string path;
    std::vector<ProjectProblem> problems;
};

// The song of the source `path`, reading the files `texts` holds from there;
// `project` receives the project file found and what is wrong with its lines.
Song find_song(const std::string& path, const SourceTexts& texts, ProjectFileProblems& project);
