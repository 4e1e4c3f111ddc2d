// The layout of a .mus output, as bvxc writes it and bvxdis reads it back: a 16-byte
// header (track priorities, main-block addresses, the addresses of the instrument
// block's two address tables), the instrument table block (instruments/block_layout.h),
// then the music blocks of every track one after the other.
#pragma once

#include <cstddef>

#include "instruments/block_layout.h"

inline constexpr std::size_t kMusicHeaderSize = 16;
inline constexpr std::size_t kMaxTracks = 4;
// Header offsets: byte t of each of the first three tables belongs to track t.
inline constexpr std::size_t kTrackPriorities = 0;
inline constexpr std::size_t kMainAddressesLow = 4;
inline constexpr std::size_t kMainAddressesHigh = 8;
inline constexpr std::size_t kInstrumentTableLow = 12;   // word: address of the low-byte table
inline constexpr std::size_t kInstrumentTableHigh = 14;  // word: address of the high-byte table
