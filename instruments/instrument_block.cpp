#include <string>

#include "instruments/instruments.h"

namespace {

void put_address(std::vector<uint8_t>& bytes, std::size_t low_at, std::size_t high_at,
                 int64_t address) {
    bytes[low_at] = static_cast<uint8_t>(address & 0xFF);
    bytes[high_at] = static_cast<uint8_t>((address >> 8) & 0xFF);
}

}  // namespace

std::size_t instrument_block_size(const InstrumentTable& table, bool with_priorities) {
    std::size_t size = (with_priorities ? 3 : 2) * table.instrument_count();
    for (const Instrument& instrument : table.instruments()) {
        size += instrument.script.size();
    }
    return size;
}

std::vector<std::size_t> script_offsets(const InstrumentTable& table, bool with_priorities) {
    std::vector<std::size_t> offsets;
    offsets.reserve(table.instrument_count());
    std::size_t offset = (with_priorities ? 3 : 2) * table.instrument_count();
    for (const Instrument& instrument : table.instruments()) {
        offsets.push_back(offset);
        offset += instrument.script.size();
    }
    return offsets;
}

InstrumentBlock build_instrument_block(const InstrumentTable& table, bool with_priorities,
                                       int32_t block_base) {
    const std::size_t n = table.instrument_count();
    InstrumentBlock block;
    block.bytes.assign(instrument_block_size(table, with_priorities), 0);
    block.instrument_count = n;
    const std::vector<std::size_t> offsets = script_offsets(table, with_priorities);
    for (std::size_t i = 0; i < n; ++i) {
        const Instrument& instrument = table.instruments()[i];
        const std::size_t offset = offsets[i];
        const int64_t address = int64_t{block_base} + static_cast<int64_t>(offset);
        put_address(block.bytes, i, n + i, address);
        if (with_priorities) {
            block.bytes[2 * n + i] = static_cast<uint8_t>(instrument.priority);
        }
        std::copy(instrument.script.begin(), instrument.script.end(),
                  block.bytes.begin() + static_cast<std::ptrdiff_t>(offset));
        put_address(block.bytes, offset, offset + 1, address + instrument.note_off);
    }
    return block;
}
