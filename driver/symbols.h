// The symbols of an output: assembler equates ("NAME<TAB>EQU value", decimal) for the
// addresses and sizes of what it holds, in the format of the sfx equates file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "instruments/instruments.h"
#include "music/music.h"

// A name an assembler takes as a symbol: [A-Za-z_][A-Za-z0-9_]*.
bool assembler_name(std::string_view name);

// Sfx mode: what the equates file holds, and each effect's script address and size.
std::string sfx_symbols_text(const InstrumentTable& table, int32_t block_base,
                             std::string_view output_name);

// Music mode: the image's header fields and tables, each track's main block, each
// block's address and size, each instrument's number.
std::string music_symbols_text(const InstrumentTable& table, const MusicLists& lists,
                               const std::vector<uint8_t>& image, uint16_t base_address,
                               std::size_t instrument_block_size, std::string_view output_name);
