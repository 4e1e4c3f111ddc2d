// The layout of a .mus output, as bvxc writes it and bvxdis reads it back: a 16-byte
// header (track priorities, main-block addresses, the addresses of the instrument
// block's two address tables), the instrument table block (instruments/block_layout.h),
// then the music blocks of every track one after the other.
#pragma once

#include <cstddef>
#include <string_view>

#include "instruments/block_layout.h"

inline constexpr std::size_t kMusicHeaderSize = 16;
inline constexpr std::size_t kMaxTracks = 4;
// Header offsets: byte t of each of the first three tables belongs to track t.
inline constexpr std::size_t kTrackPriorities = 0;
inline constexpr std::size_t kMainAddressesLow = 4;
inline constexpr std::size_t kMainAddressesHigh = 8;
inline constexpr std::size_t kInstrumentTableLow = 12;   // word: address of the low-byte table
inline constexpr std::size_t kInstrumentTableHigh = 14;  // word: address of the high-byte table

// Whether `bytes` read as a music image: at least a header, at most what the target
// can address, and a header that agrees with them: the instrument tables inside, each
// script where the one before it leaves room, every main block after the scripts and
// within the image.
bool reads_as_music_image(std::string_view bytes);
