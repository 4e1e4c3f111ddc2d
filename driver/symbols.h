// The symbols of an output: the addresses and sizes of what it holds, as assembler
// equates ("NAME<TAB>EQU value", decimal, in the format of the sfx equates file),
// assembler assignments ("NAME = $XXXX"), a C header or a JSON map of the output.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "driver/invocation.h"
#include "instruments/instruments.h"
#include "music/music.h"
#include "report/reporter.h"

// Sfx mode: what the equates file holds, and each effect's script address and size,
// in the form and with the prefix `invocation` asks for. Both report, with the
// symbol-name warning on, each name that form can't hold.
std::string sfx_symbols_text(const InstrumentTable& table, const Invocation& invocation,
                             std::string_view output_name, Reporter& reporter);

// Music mode: the image's header fields and tables, each track's main block, each
// block's address and size, each instrument's number.
std::string music_symbols_text(const InstrumentTable& table, const BlockLists& lists,
                               const std::vector<uint8_t>& image, const Invocation& invocation,
                               std::size_t instrument_block_size, std::string_view output_name,
                               Reporter& reporter);
