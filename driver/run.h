// What one run owns: its streams and the compilers' tables, from reading to release.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "driver/console.h"
#include "instruments/instruments.h"
#include "instruments/token_cursor.h"
#include "music/music.h"

struct Run {
    explicit Run(Console& run_console) : console(run_console) {}

    Console& console;
    TokenCursor cursor;
    InstrumentTable instruments;
    MusicLists lists;
    TrackState track;

    MusicContext music_context() {
        return MusicContext{console, cursor, instruments, lists, track};
    }
};

// Opens a source for reading, or prints the open-failure line and gives none.
std::FILE* open_source(const std::string& name, Console& console);

// The build stage of sfx mode; false after printing its failure.
bool build_sfx(Run& run, int32_t block_base, const std::string& source_name);

// The build stage of music mode; false after printing its failure.
bool build_music(Run& run, uint16_t base_address, int32_t block_base,
                 const std::string& output_name, const std::vector<std::string>& track_names);
