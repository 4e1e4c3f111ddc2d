// The failure of a track line that the one-line forms fill with what its command takes.
// Out of line, as the track reader is inlined into the build.
#pragma once

#include <cstddef>
#include <string_view>

#include "music/music.h"

// Reports "Invalid command syntax" for the track line that begins with `first`, which the
// one-line forms fill with what its command, or a note, takes.
void report_track_syntax(MusicContext& context, std::string_view first);
