/*
 * Gathers music blocks into flat stores: labels end to end in one string, bytes end to end in one
 * vector, and an entry per block saying where its parts begin. An entry keeps no byte length, so a
 * block reaches to the next one's offset, and a block can be searched for by offset because
 * entries are appended in byte order. Calls and main blocks are recorded ahead of the block that
 * is added next.
 */
#include <algorithm>
#include <new>

#include "music/music.h"

void BlockLists::add_block(MusicBlock& block, const std::optional<BlockFacts>& facts) {
    // Label positions are kept in 32 bits: beyond them the stores count as exhausted.
    if (labels_.size() + block.label.size() > UINT32_MAX) {
        throw std::bad_alloc();
    }
    // The index handed over is the one push_back gives the block just below, so the two must stay
    // in step.
    by_label_.insert(block.label, blocks_.size(), [this](std::size_t i) { return block_label(i); });
    blocks_.push_back(BlockEntry{static_cast<uint32_t>(labels_.size()),
                                 static_cast<uint32_t>(block.label.size()),
                                 static_cast<int64_t>(bytes_.size()), block.line, block.track});
    labels_ += block.label;
    bytes_.insert(bytes_.end(), block.bytes.begin(), block.bytes.end());
    if (facts) {
        if (!facts_) {
            facts_.emplace();
        }
        facts_->push_back(*facts);
    }
    // Cleared rather than replaced, so the next block reuses the storage.
    block.label.clear();
    block.bytes.clear();
}

void BlockLists::add_call(std::string_view label, int64_t offset, int64_t line, int64_t column,
                          int32_t track) {
    calls_.push_back(LabelFixup{line, column, std::string(label),
                                static_cast<uint16_t>(offset & 0xFFFF), static_cast<uint8_t>(track),
                                static_cast<uint32_t>(blocks_.size())});
}

bool BlockLists::set_main_block(std::size_t track, int32_t priority) {
    if (track >= tracks_.size()) {
        tracks_.resize(track + 1);
    }
    Track& entry = tracks_[track];
    if (entry.main_defined) {
        return false;
    }
    entry.main_defined = true;
    entry.priority = priority;
    // The main block starts where the next added block's bytes will go. A second call for the same
    // track returns false and leaves the first definition as it was.
    entry.main_offset = static_cast<int64_t>(bytes_.size());
    return true;
}

void BlockLists::mark_instrument_used(std::size_t index) {
    if (index >= instruments_used_.size()) {
        instruments_used_.resize(index + 1);
    }
    instruments_used_[index] = true;
}

std::span<const uint8_t> BlockLists::block_bytes(std::size_t position) const {
    const auto start = static_cast<std::size_t>(blocks_[position].offset);
    const std::size_t end = position + 1 < blocks_.size()
                                ? static_cast<std::size_t>(blocks_[position + 1].offset)
                                : bytes_.size();
    return std::span<const uint8_t>(bytes_).subspan(start, end - start);
}

std::size_t BlockLists::block_at(int64_t offset) const {
    const auto after = std::upper_bound(
        blocks_.begin(), blocks_.end(), offset,
        [](int64_t value, const BlockEntry& entry) { return value < entry.offset; });
    // With offsets 0, 10, 10 and 25, offset 10 gives entry 2: an empty block shares its offset
    // with the next, and the later one wins. Some entry must start at or before `offset`, or the
    // result goes below zero.
    return static_cast<std::size_t>(after - blocks_.begin() - 1);
}
