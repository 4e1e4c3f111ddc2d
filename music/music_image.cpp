#include <string>

#include "music/music.h"

namespace {

constexpr std::size_t kHeaderSize = 16;
// Every address and fixup offset is 16-bit: a larger image would point at the wrong bytes.
constexpr std::size_t kMaxImageSize = 65536;

void put_word(std::vector<uint8_t>& image, std::size_t at, int64_t value) {
    image[at] = static_cast<uint8_t>(value & 0xFF);
    image[at + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

void write_header(std::vector<uint8_t>& image, const MusicLists& lists, int64_t base,
                  int64_t music_address, int instrument_count) {
    for (std::size_t t = 0; t < kMaxTracks; ++t) {
        const Track& track = lists.tracks[t];
        const int64_t address = music_address + track.main_offset;
        image[t] = static_cast<uint8_t>(track.priority & 0xFF);
        image[4 + t] = static_cast<uint8_t>(address & 0xFF);
        image[8 + t] = static_cast<uint8_t>((address >> 8) & 0xFF);
    }
    put_word(image, 12, base + 16);
    put_word(image, 14, base + 16 + instrument_count);
}

}  // namespace

std::optional<std::vector<uint8_t>> build_music_image(const MusicLists& lists,
                                                      const InstrumentBlock& instrument_block,
                                                      uint16_t base_address, Console& console) {
    const std::size_t data_start = kHeaderSize + instrument_block.bytes.size();
    const std::size_t size = data_start + lists.block_bytes.size();
    if (size > kMaxImageSize) {
        console.error("Error- Music image is larger than 65536 bytes.\n");
        return std::nullopt;
    }
    std::vector<uint8_t> image(size, 0);
    std::copy(lists.block_bytes.begin(), lists.block_bytes.end(),
              image.begin() + static_cast<std::ptrdiff_t>(data_start));
    const int64_t music_address = int64_t{base_address} + static_cast<int64_t>(data_start);
    for (const LabelFixup& fixup : lists.fixups) {
        const int64_t found = lists.find_block(fixup.label);
        if (found < 0) {
            console.error("Error- Unable to resolve label '" + fixup.label +
                          "' in : " + std::to_string(fixup.line) + "\n");
            return std::nullopt;
        }
        put_word(image, data_start + fixup.offset,
                 music_address + lists.blocks[static_cast<std::size_t>(found)].offset);
    }
    write_header(image, lists, base_address, music_address, instrument_block.instrument_count);
    return image;
}
