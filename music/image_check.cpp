/*
 * Decides whether bytes have the shape of a music image and, if so, where its parts lie. Addresses
 * in it are absolute, so they become offsets by taking away the table's address or the base,
 * modulo 65536. Header size, instrument tables, script entries and main blocks are checked in that
 * order, and the first misfit ends the reading with its fault.
 */
#include "files/output_file.h"
#include "music/image_layout.h"

Expected<MusicLayout, LayoutProblem> read_music_layout(std::span<const uint8_t> bytes) {
    using Fault = LayoutProblem::Fault;
    if (bytes.size() < kMusicHeaderSize) {
        return Unexpected{LayoutProblem{Fault::too_short}};
    }
    const auto word = [&](std::size_t at) { return word_of(bytes[at], bytes[at + 1]); };
    const uint32_t table = word(kInstrumentTableLow);
    MusicLayout layout;
    layout.base = static_cast<uint16_t>(table - kMusicHeaderSize);
    // The distance from the low-byte table to the high-byte table is the count: tables at 0x1040
    // and 0x1045 mean 5 instruments.
    layout.instruments = (word(kInstrumentTableHigh) - table) & 0xFFFF;
    const InstrumentTables tables{layout.instruments, false};
    if (tables.count == 0 || kMusicHeaderSize + tables.scripts() > bytes.size()) {
        return Unexpected{LayoutProblem{Fault::instrument_tables_outside}};
    }
    std::size_t script = 0;  // block offset of the script before
    for (std::size_t i = 0; i < tables.count; ++i) {
        const uint32_t address = word_of(bytes[kMusicHeaderSize + tables.low_addresses() + i],
                                         bytes[kMusicHeaderSize + tables.high_addresses() + i]);
        const std::size_t offset = (address - table) & 0xFFFF;
        if (!tables.script_in_place(i, offset, script) ||
            kMusicHeaderSize + offset + kInstrumentHeaderSize > bytes.size()) {
            return Unexpected{LayoutProblem{Fault::instrument_entry_misplaced, i}};
        }
        script = offset;
        layout.scripts.push_back(kMusicHeaderSize + offset);
    }
    for (std::size_t t = 0; t < kMaxTracks; ++t) {
        const std::size_t main =
            (word_of(bytes[kMainAddressesLow + t], bytes[kMainAddressesHigh + t]) - layout.base) &
            0xFFFF;
        // There is a last script to look at because a count of 0 was refused above. A main block
        // may start exactly at the end of the bytes, but not past it.
        if (main < layout.scripts.back() + kInstrumentHeaderSize || main > bytes.size()) {
            return Unexpected{LayoutProblem{Fault::main_block_outside, t}};
        }
        layout.mains[t] = main;
    }
    return layout;
}

bool reads_as_music_image(std::string_view bytes) {
    return bytes.size() <= kMaxOutputSize &&
           read_music_layout({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
}
