// What one run of the command is, read once from its command line: the mode, the base
// address, the sources and the outputs, and the options.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "driver/options.h"
#include "report/reporter.h"

struct Invocation {
    enum class Mode { sfx, music };

    Mode mode = Mode::sfx;
    uint16_t base_address = 0;
    std::string instrument_source;  // the sfx source in sfx mode
    std::string image;              // the music image's name; empty in sfx mode
    std::vector<std::string> tracks;
    Options options;

    bool sfx_mode() const { return mode == Mode::sfx; }

    // Where the instrument table block is laid out: after the image's 16-byte header
    // in music mode. Not reduced to 16 bits: the block keeps the low 16 bits of each
    // address it holds.
    int32_t block_base() const { return sfx_mode() ? base_address : base_address + 16; }

    // Every output in the order they are checked: .equ and .sfx, or .mus; then the
    // listing and the symbols file when asked for.
    std::vector<std::string> output_names() const;

    // Every source, in reading order.
    std::vector<std::string> source_names() const;
};

// The run `line` asks for; none after reporting a wrong argument count (the usage
// text) or, after the mode line, a base address that is no address.
std::optional<Invocation> read_invocation(OptionsAndArguments line, Reporter& reporter);
