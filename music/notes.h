// Note statements: note names to frequencies, frequencies to timer settings.
#pragma once

#include <cstdint>
#include <string_view>

#include "driver/console.h"
#include "music/music.h"

// The frequency in hertz of a note such as "a.4" or "cs-1"; -1.0 after
// printing the parse failure.
double note_frequency(std::string_view token, Console& console);

// The frequency in hertz of the note `semitones` away from a.4 (440 Hz).
double semitone_frequency(int64_t semitones);

// The 0-1023 timer setting of frequency × tuning: high pitches give low settings.
uint16_t timer_setting(double frequency, double tuning);

// Compiles one note statement whose first token is `token` into the open block.
int compile_note(MusicContext& context, std::string_view token, MusicBlock& block);
