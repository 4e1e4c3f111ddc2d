/*
 * Reads and checks the two input files and finds blocks by their offset. read_song_image loads the
 * bytes, and song_image works out from the header where the image lies in memory and where its
 * tracks start. read_symbols needs that finished image, since it turns addresses into offsets and
 * refuses a file whose base or size differs. block_holding gives the start of the block around an
 * offset, and block_name turns such a start into a label or an address. Offsets count from the
 * first byte of the image, and addresses wrap at 16 bits.
 */
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include "bvxplay/bvxplay.h"
#include "bvxplay/messages.h"
#include "files/output_file.h"
#include "instruments/block_layout.h"
#include "text/hex_text.h"

namespace bvxplay {

namespace {

// At most `limit` bytes of the file, and one more to tell that it is larger; none
// when it can't be opened or read, errno telling why.
std::optional<std::string> read_bounded(const std::string& name, std::size_t limit) {
    std::ifstream in(name, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    // Asks for one byte over the limit: with a limit of 4, a file of 9 bytes gives 5, which the
    // caller sees is too many without reading the rest.
    std::string bytes(limit + 1, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A file shorter than the buffer ends the read with eof and fail set but not bad, so it isn't
    // an error.
    if (in.bad()) {
        return std::nullopt;
    }
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
}

// A symbols file of bvxc is read no further than this.
constexpr std::size_t kMaxSymbolsSize = std::size_t{16} * 1024 * 1024;

}  // namespace

std::optional<SongImage> read_song_image(const std::string& name, Reporter& reporter) {
    // Cleared so that an old error isn't reported as the reason; EIO stands in when the failed
    // read sets none.
    errno = 0;
    const std::optional<std::string> read = read_bounded(name, kMaxOutputSize);
    if (!read) {
        reporter.report({}, play_msg::cant_open_image,
                        {name, std::strerror(errno != 0 ? errno : EIO)});
        return std::nullopt;
    }
    if (read->size() > kMaxOutputSize) {
        reporter.report({}, play_msg::image_too_large, {std::to_string(kMaxOutputSize), name});
        return std::nullopt;
    }
    return song_image(std::vector<uint8_t>(read->begin(), read->end()), name, reporter);
}

std::optional<SongImage> song_image(std::vector<uint8_t> bytes_read, const std::string& name,
                                    Reporter& reporter) {
    // Must come before the header is read, since the reads below take their positions in it for
    // granted.
    if (bytes_read.size() < kMusicHeaderSize) {
        reporter.report({}, play_msg::image_too_short, {std::to_string(bytes_read.size()), name});
        return std::nullopt;
    }
    SongImage image;
    image.bytes = std::move(bytes_read);
    // Refers to the moved bytes inside the image; bytes_read no longer holds them.
    const std::vector<uint8_t>& bytes = image.bytes;
    const uint32_t table = word_at(bytes, kInstrumentTableLow);
    // The first instrument table directly follows the header, so its address less the header's
    // size is where the image begins. With the table 0x2000 past the header's size, the base is
    // 0x2000.
    image.base = static_cast<uint16_t>(table - kMusicHeaderSize);
    // The two address tables of the instruments, a byte each per instrument.
    const std::size_t instruments = (word_at(bytes, kInstrumentTableHigh) - table) & 0xFFFFU;
    // Both tables lie between the header and the music: 10 instruments take 20 bytes. The distance
    // between the tables is the number of instruments, as each entry is one byte.
    image.music_from = kMusicHeaderSize + 2 * instruments;
    if (image.music_from > bytes.size()) {
        reporter.report({}, play_msg::instrument_tables_outside, {name});
        return std::nullopt;
    }
    for (std::size_t t = 0; t < kMaxTracks; ++t) {
        const uint32_t address =
            word_of(bytes[kMainAddressesLow + t], bytes[kMainAddressesHigh + t]);
        // The difference is taken in 16 bits, so an image may run past the top of memory: with a
        // base of 0xF000, address 0x0100 is offset 0x1100.
        const std::size_t start = (address - image.base) & 0xFFFFU;
        // A start inside the header or the tables is refused, as is one beyond the image; one
        // exactly at its end is accepted.
        if (start < image.music_from || start > bytes.size()) {
            reporter.report({}, play_msg::main_block_outside,
                            {std::to_string(t), address_text(address), name});
            return std::nullopt;
        }
        image.starts[t] = start;
        for (std::size_t earlier = 0; earlier < t; ++earlier) {
            // A track repeats another if its priority byte is 0 and an earlier track has the same
            // start. The first match is kept, so with three equal starts track 2 names track 0,
            // not track 1. That earliest track has no match before it, so it is never a repeat
            // itself, and neither is track 0.
            if (!image.repeats[t] && bytes[kTrackPriorities + t] == 0 &&
                image.starts[earlier] == start) {
                image.repeats[t] = earlier;
            }
        }
    }
    return image;
}

std::optional<Symbols> read_symbols(const std::string& name, const SongImage& image,
                                    Reporter& reporter) {
    errno = 0;
    const std::optional<std::string> read = read_bounded(name, kMaxSymbolsSize);
    if (!read) {
        reporter.report({}, play_msg::cant_open_symbols,
                        {name, std::strerror(errno != 0 ? errno : EIO)});
        return std::nullopt;
    }
    Symbols symbols;
    std::optional<int64_t> base;
    std::optional<int64_t> size;
    std::string prefix;
    std::istringstream lines(*read);
    std::size_t number = 0;
    for (std::string line; std::getline(lines, line);) {
        ++number;
        // Lines that end in CR LF leave the CR behind, as getline only takes the LF away.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.empty() || line[0] == ';') {
            continue;
        }
        // NAME, blanks, EQU, one blank, a decimal value: the equ form bvxc writes.
        std::istringstream words(line);
        std::string symbol;
        std::string equ;
        int64_t value = 0;
        std::string rest;
        // The read of `rest` has to fail, as a fourth word makes the line invalid. A file over the
        // limit is refused at its first line that isn't blank or a comment.
        if (!(words >> symbol >> equ >> value) || equ != "EQU" || (words >> rest) ||
            read->size() > kMaxSymbolsSize) {
            reporter.report({}, play_msg::not_symbols, {name, std::to_string(number)});
            return std::nullopt;
        }
        // A prefix given to bvxc stands before every name: before MUS_Base, the first.
        if (!base && symbol.ends_with("MUS_Base")) {
            // Cuts the 8 characters of "MUS_Base": "A_MUS_Base" leaves the prefix "A_". The later
            // names are compared with it, so the base has to come before the size and the blocks.
            prefix = symbol.substr(0, symbol.size() - 8);
            base = value;
        } else if (symbol == prefix + "MUS_Size") {
            size = value;
        } else if (symbol.starts_with(prefix + "BLK_")) {
            // Labels are kept by offset, like the track starts: 8200 with a base of 0x2000, 8192,
            // is offset 8.
            const std::size_t offset = static_cast<std::size_t>(value - image.base) & 0xFFFFU;
            std::string& labels = symbols.blocks[offset];
            // An empty block shares its address with the block after it.
            labels += (labels.empty() ? "" : ", ") + symbol.substr(prefix.size() + 4);
        }
    }
    // Both values must be there and match, or labels would be put on the wrong blocks. A missing
    // one is shown as 0 in the report.
    if (!base || !size || *base != image.base ||
        *size != static_cast<int64_t>(image.bytes.size())) {
        reporter.report({}, play_msg::symbols_of_another_image,
                        {name, std::to_string(size.value_or(0)),
                         address_text(static_cast<uint32_t>(base.value_or(0)) & 0xFFFFU),
                         std::to_string(image.bytes.size()), address_text(image.base)});
        return std::nullopt;
    }
    return symbols;
}

// Only the exact start of a block finds its label; an offset inside one gives an address. Callers
// with such an offset ask block_holding first.
std::string block_name(std::size_t offset, const SongImage& image, const Symbols* symbols) {
    if (symbols != nullptr) {
        if (const auto found = symbols->blocks.find(offset); found != symbols->blocks.end()) {
            return found->second;
        }
    }
    return address_text(static_cast<uint32_t>(image.base + offset) & 0xFFFFU);
}

std::optional<std::size_t> block_holding(std::size_t offset, const Symbols* symbols) {
    if (symbols == nullptr) {
        return std::nullopt;
    }
    // The first block past the offset; the one before it holds the offset. With blocks at 10 and
    // 40, offset 39 gives 10, offset 40 gives 40, and offset 5 gives none.
    auto after = symbols->blocks.upper_bound(offset);
    if (after == symbols->blocks.begin()) {
        return std::nullopt;
    }
    return std::prev(after)->first;
}

}  // namespace bvxplay
