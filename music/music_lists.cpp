#include "music/music.h"

int emit_music_byte(MusicContext& context, MusicBlock& block, uint8_t byte) {
    block.bytes.push_back(byte);
    ++context.lists.music_offset;
    return 0;
}

int add_block(MusicLists& lists, MusicBlock& block) {
    lists.block_by_label.insert(block.label, lists.blocks.size());
    lists.block_offsets.push_back(lists.music_offset - block.length());
    lists.blocks.push_back(std::move(block));
    block = MusicBlock{};
    return 0;
}

int add_fixup(MusicLists& lists, std::string_view label, int64_t music_offset, int64_t line) {
    lists.fixups.push_back(
        LabelFixup{line, std::string(label), static_cast<uint16_t>(music_offset & 0xFFFF)});
    return 0;
}

void release_music_lists(MusicLists& lists) {
    lists = MusicLists{};
}
