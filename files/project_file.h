// The project file of a folder of sources: the runs of bvxc that build its songs, one
// command line per line, which bvxmidi writes beside the sources it makes and the
// language server reads to know which sources make a song.
#pragma once

#include <string_view>

inline constexpr std::string_view kProjectFileName = "bvxc.project";
