#include "files/output_file.h"
#include "music/image_layout.h"

bool reads_as_music_image(std::string_view bytes) {
    if (bytes.size() < kMusicHeaderSize || bytes.size() > kMaxOutputSize) {
        return false;
    }
    const auto byte = [&](std::size_t at) { return static_cast<uint8_t>(bytes[at]); };
    const auto word = [&](std::size_t at) { return word_of(byte(at), byte(at + 1)); };
    const uint32_t table = word(kInstrumentTableLow);
    const InstrumentTables tables{(word(kInstrumentTableHigh) - table) & 0xFFFF, false};
    if (tables.count == 0 || kMusicHeaderSize + tables.scripts() > bytes.size()) {
        return false;
    }
    std::size_t script = 0;
    for (std::size_t i = 0; i < tables.count; ++i) {
        const uint32_t address = word_of(byte(kMusicHeaderSize + tables.low_addresses() + i),
                                         byte(kMusicHeaderSize + tables.high_addresses() + i));
        const std::size_t offset = (address - table) & 0xFFFF;
        if (!tables.script_in_place(i, offset, script) ||
            kMusicHeaderSize + offset + kInstrumentHeaderSize > bytes.size()) {
            return false;
        }
        script = offset;
    }
    const uint32_t base = table - kMusicHeaderSize;
    for (std::size_t t = 0; t < kMaxTracks; ++t) {
        const std::size_t main =
            (word_of(byte(kMainAddressesLow + t), byte(kMainAddressesHigh + t)) - base) & 0xFFFF;
        if (main < kMusicHeaderSize + script + kInstrumentHeaderSize || main > bytes.size()) {
            return false;
        }
    }
    return true;
}
