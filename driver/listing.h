// The listing of an output: every byte at its address, beside the source line that
// produced it or a note of what it is, then tables of instruments and blocks.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "files/output_file.h"
#include "instruments/instruments.h"
#include "music/music.h"
#include "text/line_record.h"

// What a listing is made from: the run's tables and the lines it read.
struct ListingInput {
    const InstrumentTable& instruments;
    const BlockLists& lists;
    const LineRecord& record;
};

// The listing of an .sfx output: the block laid out for `block_base`. A listing has a
// line for every source line: both writers hand it to the sink as they make it.
void write_sfx_listing(const ListingInput& input, const std::vector<uint8_t>& block,
                       int32_t block_base, const std::string& output_name, const TextSink& sink);

// The listing of a .mus output: the image for `base_address`.
void write_music_listing(const ListingInput& input, const std::vector<uint8_t>& image,
                         uint16_t base_address, std::size_t instrument_block_size,
                         const std::string& output_name, const TextSink& sink);
