#include <new>

#include "music/music.h"

void add_block(MusicLists& lists, MusicBlock& block) {
    // Label positions are kept in 32 bits: beyond them the stores count as exhausted.
    if (lists.labels.size() + block.label.size() > UINT32_MAX) {
        throw std::bad_alloc();
    }
    lists.block_by_label.insert(block.label, lists.blocks.size());
    lists.blocks.push_back(BlockEntry{static_cast<uint32_t>(lists.labels.size()),
                                      static_cast<uint32_t>(block.label.size()),
                                      lists.music_offset - block.length()});
    lists.labels += block.label;
    lists.block_bytes.insert(lists.block_bytes.end(), block.bytes.begin(), block.bytes.end());
    // Cleared rather than replaced, so the next block reuses the storage.
    block.label.clear();
    block.bytes.clear();
}

void add_fixup(MusicLists& lists, std::string_view label, int64_t music_offset, int64_t line,
               int32_t track) {
    lists.fixups.push_back(
        LabelFixup{line, std::string(label), static_cast<uint16_t>(music_offset & 0xFFFF),
                   static_cast<uint8_t>(track), static_cast<uint32_t>(lists.blocks.size())});
}
