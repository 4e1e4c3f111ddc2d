// What one run owns: the reporter it prints through and the compilers' tables,
// from reading to the end of the run, when they end with it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "instruments/instruments.h"
#include "io/reporter.h"
#include "io/source_file.h"
#include "io/token_cursor.h"
#include "music/music.h"

struct Run {
    explicit Run(Reporter& run_reporter) : reporter(run_reporter) {}

    Reporter& reporter;
    TokenCursor cursor;
    InstrumentTable instruments;
    MusicLists lists;
};

// Opens a source for reading, or reports the open failure and gives none.
std::optional<SourceFile> open_source(const std::string& name, Reporter& reporter);

// The instrument table laid out for `block_base`, after its two progress lines; none
// after reporting that the table is empty or that its block would not fit the target.
std::optional<InstrumentBlock> lay_out_instruments(Run& run, bool with_priorities,
                                                   int32_t block_base);

// The build stage of sfx mode; false after reporting its failure.
[[nodiscard]] bool build_sfx(Run& run, int32_t block_base, const std::string& source_name);

// The build stage of music mode; false after reporting its failure.
[[nodiscard]] bool build_music(Run& run, uint16_t base_address, int32_t block_base,
                               const std::string& output_name,
                               const std::vector<std::string>& track_names);
