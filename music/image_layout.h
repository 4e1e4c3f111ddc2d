// The layout of a .mus output, as bvxc writes it and bvxdis reads it back: a 16-byte
// header (track priorities, main-block addresses, the addresses of the instrument
// block's two address tables), the instrument table block (instruments/block_layout.h),
// then the music blocks of every track one after the other.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "instruments/block_layout.h"
#include "report/expected.h"

inline constexpr std::size_t kMusicHeaderSize = 16;
inline constexpr std::size_t kMaxTracks = 4;
// Header offsets: byte t of each of the first three tables belongs to track t.
inline constexpr std::size_t kTrackPriorities = 0;
inline constexpr std::size_t kMainAddressesLow = 4;
inline constexpr std::size_t kMainAddressesHigh = 8;
inline constexpr std::size_t kInstrumentTableLow = 12;   // word: address of the low-byte table
inline constexpr std::size_t kInstrumentTableHigh = 14;  // word: address of the high-byte table

// Where a header and its bytes part.
struct LayoutProblem {
    enum class Fault {
        too_short,                   // shorter than the header
        instrument_tables_outside,   // no instrument, or its address tables past the end
        instrument_entry_misplaced,  // `index`: an instrument's script out of its place
        main_block_outside,          // `index`: a track's main block not in the music data
    };
    Fault fault;
    std::size_t index = 0;
};

// What the header of a music image says, found to agree with its bytes.
struct MusicLayout {
    uint16_t base = 0;  // the address the image is loaded at
    std::size_t instruments = 0;
    std::vector<std::size_t> scripts;             // image offsets of the instruments' scripts
    std::array<std::size_t, kMaxTracks> mains{};  // image offsets of the tracks' main blocks
};

// The layout of `bytes` as a header describes it: the instrument tables inside, each
// script where the one before it leaves room and with room for its header, every main
// block after the last script's header and within the image.
Expected<MusicLayout, LayoutProblem> read_music_layout(std::span<const uint8_t> bytes);

// Whether `bytes` read as a music image: at most what the target can address, with a
// layout that agrees with them.
bool reads_as_music_image(std::string_view bytes);
