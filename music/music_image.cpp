#include <string>

#include "files/output_file.h"
#include "music/music.h"
#include "report/messages.h"
#include "text/nearest_name.h"

namespace {

void write_header(std::vector<uint8_t>& image, const BlockLists& lists, int64_t base,
                  int64_t music_address, std::size_t instrument_count) {
    for (std::size_t t = 0; t < kMaxTracks; ++t) {
        const Track& track = lists.tracks()[t];
        const int64_t address = music_address + track.main_offset;
        image[kTrackPriorities + t] = static_cast<uint8_t>(track.priority & 0xFF);
        image[kMainAddressesLow + t] = low_byte(address);
        image[kMainAddressesHigh + t] = high_byte(address);
    }
    const int64_t table = base + static_cast<int64_t>(kMusicHeaderSize);
    put_word(image, kInstrumentTableLow, table);
    put_word(image, kInstrumentTableHigh, table + static_cast<int64_t>(instrument_count));
}

// The block label nearest to a label no block has, as a hint.
std::string nearest_label_hint(const BlockLists& lists, std::string_view label) {
    NearestName nearest(label);
    for (std::size_t i = 0; i < lists.block_count(); ++i) {
        nearest.consider(lists.block_label(i));
    }
    return nearest.hint();
}

// Reports the call `fixup` of a label no block has, with the nearest label as a hint.
void report_unresolved(const BlockLists& lists, const std::vector<std::string>& track_names,
                       const LabelFixup& fixup, Reporter& reporter) {
    reporter.report(
        track_place(track_names, fixup.track, fixup.line, fixup.column), msg::unresolved_label,
        {fixup.label},
        reporter.wants_hints() ? nearest_label_hint(lists, fixup.label) : std::string());
}

// Finds the block of every call, and, with an image, puts its address at the call's
// place there (the music data beginning at `data_start`, at `music_address`). Reports
// the calls of labels no block has: the first, or, while the reporter keeps going, every
// one. True when every label was found.
bool resolve_calls(const BlockLists& lists, const std::vector<std::string>& track_names,
                   Reporter& reporter, std::vector<uint8_t>* image, std::size_t data_start,
                   int64_t music_address) {
    bool all_found = true;
    for (const LabelFixup& fixup : lists.calls()) {
        const std::optional<std::size_t> found = lists.find_block(fixup.label);
        if (found) {
            if (image != nullptr) {
                put_word(*image, data_start + fixup.offset,
                         music_address + lists.block_offset(*found));
            }
            continue;
        }
        if (!all_found && !reporter.go_on()) {
            return false;
        }
        all_found = false;
        report_unresolved(lists, track_names, fixup, reporter);
    }
    return all_found;
}

}  // namespace

bool report_unresolved_labels(const BlockLists& lists, const std::vector<std::string>& track_names,
                              Reporter& reporter) {
    return resolve_calls(lists, track_names, reporter, nullptr, 0, 0);
}

std::optional<std::vector<uint8_t>> build_music_image(const BlockLists& lists,
                                                      const InstrumentBlock& instrument_block,
                                                      uint16_t base_address,
                                                      const std::vector<std::string>& track_names,
                                                      Reporter& reporter) {
    const std::size_t data_start = kMusicHeaderSize + instrument_block.bytes.size();
    const std::size_t size = data_start + lists.music_data().size();
    // Every address and fixup offset is 16-bit: a larger image would point at the wrong bytes.
    if (size > kMaxOutputSize) {
        reporter.report({}, msg::music_image_too_large, {std::to_string(size - kMaxOutputSize)});
        return std::nullopt;
    }
    std::vector<uint8_t> image(size, 0);
    std::copy(lists.music_data().begin(), lists.music_data().end(),
              image.begin() + static_cast<std::ptrdiff_t>(data_start));
    const int64_t music_address = int64_t{base_address} + static_cast<int64_t>(data_start);
    if (!resolve_calls(lists, track_names, reporter, &image, data_start, music_address)) {
        return std::nullopt;
    }
    write_header(image, lists, base_address, music_address, instrument_block.instrument_count);
    return image;
}
