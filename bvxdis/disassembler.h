// bvxdis: shows what a compiled .sfx or .mus output holds, as listings of
// source statements or, for .sfx, as a source that compiles back to it.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bvxdis/text_lines.h"
#include "report/expected.h"
#include "report/message.h"
#include "report/reporter.h"

// Why a file is no output of bvxc, and where that shows: a byte offset, or for
// an equates file a line number.
struct DisassemblyError {
    std::string reason;
    std::size_t offset = 0;
};

template <typename T>
using Decoded = Expected<T, DisassemblyError>;

// The failure of a decoding step: `reason` filled in with `values`, found at `offset`.
inline Unexpected<DisassemblyError> decode_failure(
    const Message& reason, std::size_t offset,
    std::initializer_list<std::string_view> values = {}) {
    return Unexpected{DisassemblyError{message_text(reason, values), offset}};
}

// One line "NAME\tEQU value" of an equates or symbols file, the value in decimal.
struct EquateLine {
    std::string name;
    int64_t value = 0;
};

// The line's name and value when it is an equate as bvxc writes one; none otherwise.
std::optional<EquateLine> read_equate_line(const std::string& line);

// What an equates file says about its .sfx file.
struct Equates {
    std::string source_name;  // the sfx source the file was made from, as shown
    uint16_t base_address = 0;
    std::vector<std::string> names;  // sound effect names in number order, as defined
    std::string prefix;              // what bvxc's --prefix put before every name, if any
};

// Reads an equates file; `lines` tells why reading ended, if it ended early.
Decoded<Equates> parse_equates(TextLines& lines);

// The listing of a .sfx file, or with `as_source` a source that compiles back to it.
Decoded<std::string> disassemble_sfx(const std::vector<uint8_t>& sfx, const Equates& equates,
                                     bool as_source);

// What a symbols file of bvxc says about its .mus file: block labels by address,
// instrument names by number, and where the music data begins.
struct MusicSymbols {
    std::map<uint32_t, std::string> blocks;   // address -> label, from BLK_
    std::map<uint32_t, int64_t> block_sizes;  // address -> size, from BLKSIZE_
    std::vector<std::string> instruments;     // by number, from INS_
    std::optional<uint32_t> music_data;       // MUS_MusicData
    std::string prefix;                       // what bvxc's --prefix put before every name, if any

    // A symbol whose value the image tells: its name as written after the prefix, value
    // and line.
    struct Checked {
        std::string name;
        int64_t value = 0;
        std::size_t line = 0;
    };
    std::vector<Checked> checked;  // MUS_, BLK_, BLKSIZE_ and INS_ symbols, in the file's order
    // The first line that belongs to a .sfx file instead: an equates file's first line,
    // or a symbol of sound effects.
    std::optional<Checked> sound_effects;
};

// Reads a symbols file, its names as a listing shows them; a failure's offset is a line
// number, and `lines` tells why reading ended, if it ended early.
Decoded<MusicSymbols> parse_symbols(TextLines& lines);

// Why `symbols` are not those of `image`: a symbol whose value disagrees with the
// header or the tables, or lines of a .sfx file; none when they agree or when the
// image can't be read (its listing says why).
std::optional<DisassemblyError> symbols_mismatch(const std::vector<uint8_t>& image,
                                                 const MusicSymbols& symbols);

// The listing of a .mus file, naming blocks and instruments when `symbols` are given.
Decoded<std::string> disassemble_music(const std::vector<uint8_t>& image,
                                       const MusicSymbols* symbols = nullptr);

// One whole run of bvxdis for the arguments after the program name; gives the exit status.
int run_bvxdis(const std::vector<std::string>& args, Reporter& reporter);
