/*
 * Turns an instrument table into one block of bytes. Size and offsets both start at the end of the
 * tables and add up script sizes in table order; the builder allocates once and copies unchecked,
 * so the two sums must agree and get the same with_priorities.
 */
#include <string>

#include "instruments/instruments.h"

std::size_t instrument_block_size(const InstrumentTable& table, bool with_priorities) {
    std::size_t size = InstrumentTables{table.instrument_count(), with_priorities}.scripts();
    for (const Instrument& instrument : table.instruments()) {
        size += instrument.script.size();
    }
    return size;
}

// With priorities and scripts of 20 and 16 bytes, the tables take 6 bytes, the offsets are 6 and
// 26, and the block is 42 bytes.
std::vector<std::size_t> script_offsets(const InstrumentTable& table, bool with_priorities) {
    std::vector<std::size_t> offsets;
    offsets.reserve(table.instrument_count());
    std::size_t offset = InstrumentTables{table.instrument_count(), with_priorities}.scripts();
    for (const Instrument& instrument : table.instruments()) {
        offsets.push_back(offset);
        offset += instrument.script.size();
    }
    return offsets;
}

InstrumentBlock build_instrument_block(const InstrumentTable& table, bool with_priorities,
                                       int32_t block_base) {
    const InstrumentTables tables{table.instrument_count(), with_priorities};
    InstrumentBlock block;
    block.bytes.assign(instrument_block_size(table, with_priorities), 0);
    block.instrument_count = tables.count;
    const std::vector<std::size_t> offsets = script_offsets(table, with_priorities);
    for (std::size_t i = 0; i < tables.count; ++i) {
        const Instrument& instrument = table.instruments()[i];
        const std::size_t offset = offsets[i];
        // Summed in 64 bits so that it cannot overflow; the tables keep the low 16 bits.
        const int64_t address = int64_t{block_base} + static_cast<int64_t>(offset);
        block.bytes[tables.low_addresses() + i] = low_byte(address);
        block.bytes[tables.high_addresses() + i] = high_byte(address);
        if (with_priorities) {
            block.bytes[tables.priorities() + i] = static_cast<uint8_t>(instrument.priority);
        }
        std::copy(instrument.script.begin(), instrument.script.end(),
                  block.bytes.begin() + static_cast<std::ptrdiff_t>(offset));
        // Must follow the copy, which would overwrite this word. note_off counts from the script's
        // start, so adding the address makes it absolute.
        put_word(block.bytes, offset + kNoteOffAddress, address + instrument.note_off);
    }
    return block;
}
