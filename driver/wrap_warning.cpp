/*
 * Finds what lies at address $10000 when an output runs past the end of a 16-bit address space,
 * and reports it. Both checks turn the base into the offset of the first byte past $FFFF, then
 * look for the instrument script or music block that holds it. Where neither is found, the warning
 * gives the output's size and base instead.
 */
#include <algorithm>

#include "driver/run.h"
#include "report/messages.h"
#include "text/hex_text.h"

namespace {

// Reports the instrument whose script holds `offset` of the instrument block laid out
// at `block_address`; false when the offset lies in the block's tables.
bool warn_if_script_wraps(Run& run, bool with_priorities, std::size_t offset,
                          int64_t block_address) {
    const std::vector<std::size_t> offsets = script_offsets(run.instruments, with_priorities);
    // This finds the first script that starts after the offset, so the one before it holds the
    // offset. With starts 40, 60 and 90, offset 60 gives index 1, while offset 39 gives begin,
    // which means the tables. It needs the starts ascending and in the order of instruments().
    const auto after = std::upper_bound(offsets.begin(), offsets.end(), offset);
    if (after == offsets.begin()) {
        return false;
    }
    const auto index = static_cast<std::size_t>(after - offsets.begin() - 1);
    const Instrument& instrument = run.instruments.instruments()[index];
    run.reporter.report(
        {run.invocation.instrument_source, instrument.line, instrument.column},
        msg::instrument_wraps,
        {instrument.name, address_text(block_address + static_cast<int64_t>(offsets[index]))});
    return true;
}

void warn_output_wraps(Run& run, std::size_t size, int64_t base) {
    run.reporter.report({}, msg::output_wraps, {std::to_string(size), address_text(base)});
}

}  // namespace

void warn_if_sfx_wraps(Run& run, const InstrumentBlock& block, int32_t block_base) {
    // A base of $FF00 gives 256: a block of 256 bytes ends exactly at $FFFF and passes, one of 257
    // is reported.
    const int64_t first_wrapped = 0x10000 - int64_t{block_base};
    if (!run.reporter.warns(Warning::wrap) ||
        static_cast<int64_t>(block.bytes.size()) <= first_wrapped) {
        return;
    }
    if (!warn_if_script_wraps(run, true, static_cast<std::size_t>(first_wrapped), block_base)) {
        warn_output_wraps(run, block.bytes.size(), block_base);
    }
}

void warn_if_music_wraps(Run& run, std::size_t image_size, std::size_t block_size,
                         uint16_t base_address, const std::vector<std::string>& track_names) {
    const int64_t first_wrapped = 0x10000 - int64_t{base_address};
    if (!run.reporter.warns(Warning::wrap) || static_cast<int64_t>(image_size) <= first_wrapped) {
        return;
    }
    // The 16-bit base keeps this between 1 and $10000, so the cast never meets a negative value.
    const auto offset = static_cast<std::size_t>(first_wrapped);
    const std::size_t data_start = kMusicHeaderSize + block_size;
    const BlockLists& lists = run.lists;
    if (offset >= data_start && lists.facts()) {
        const std::size_t index = lists.block_at(static_cast<int64_t>(offset - data_start));
        const BlockFacts& facts = (*lists.facts())[index];
        run.reporter.report(track_place(track_names, facts.track, facts.line, facts.column),
                            msg::block_wraps,
                            {lists.block_label(index),
                             address_text(int64_t{base_address} + static_cast<int64_t>(data_start) +
                                          lists.block_offset(index))});
        return;
    }
    // The lower bound is tested before the subtraction, which is unsigned and would turn an offset
    // inside the header into a huge one.
    const bool in_script =
        offset >= kMusicHeaderSize && offset < data_start &&
        warn_if_script_wraps(run, false, offset - kMusicHeaderSize,
                             int64_t{base_address} + static_cast<int64_t>(kMusicHeaderSize));
    if (!in_script) {
        warn_output_wraps(run, image_size, base_address);
    }
}
