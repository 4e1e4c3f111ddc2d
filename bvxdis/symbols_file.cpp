/*
 * Reads a music symbols file into the names shown for addresses and instruments. Block addresses
 * and sizes are gathered by label and joined after the last line, so their order in the file
 * doesn't matter. Equates with other names are passed over.
 */
#include "bvxdis/disassembler.h"
#include "bvxdis/messages.h"
#include "instruments/equates_format.h"

Decoded<MusicSymbols> parse_symbols(TextLines& lines) {
    MusicSymbols symbols;
    std::map<std::string, uint32_t> addresses;
    std::map<std::string, int64_t> sizes;
    // `next` also returns false on a failed read or a passed limit, so the caller must check
    // `lines.stop()` before using the result.
    for (std::string line; lines.next(line);) {
        const std::size_t number = lines.number();
        if (line.starts_with(kNotAnAssemblerName)) {
            line.erase(0, kNotAnAssemblerName.size());
        } else if (line.empty() || line[0] == ';') {
            continue;
        }
        const std::optional<EquateLine> equate = read_equate_line(line);
        if (!equate) {
            return decode_failure(dis_msg::not_symbols, number, {std::to_string(number)});
        }
        const std::string& name = equate->name;
        const int64_t value = equate->value;
        if (name.starts_with("BLKSIZE_")) {
            sizes[name.substr(8)] = value;
        } else if (name.starts_with("BLK_")) {
            addresses[name.substr(4)] = static_cast<uint32_t>(value & 0xFFFF);
        } else if (name.starts_with("INS_") && value >= 0 && value < 65536) {
            const auto index = static_cast<std::size_t>(value);
            // Numbers may come in any order: a first value of 3 makes four entries, the lower
            // three empty.
            if (symbols.instruments.size() <= index) {
                symbols.instruments.resize(index + 1);
            }
            symbols.instruments[index] = shown_name(name.substr(4));
        } else if (name == "MUS_MusicData") {
            symbols.music_data = static_cast<uint32_t>(value & 0xFFFF);
        }
    }
    for (const auto& [label, address] : addresses) {
        // An empty block shares its address with the block after it.
        std::string& labels = symbols.blocks[address];
        labels += (labels.empty() ? "" : ", ") + shown_name(label);
        // Only a positive size is stored, so an empty block doesn't overwrite the size of the
        // block sharing its address.
        if (const auto size = sizes.find(label); size != sizes.end() && size->second > 0) {
            symbols.block_sizes[address] = size->second;
        }
    }
    return symbols;
}
