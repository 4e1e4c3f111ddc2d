// The lines of a run's sources as they were read, each with the bytes it produced,
// kept for a listing only when one is asked for.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct RecordedLine {
    uint32_t source = 0;  // index into LineRecord::sources
    int64_t line = 0;
    std::string text;  // as written, without its line end
    // In an instrument source, the definition the line stands in; bytes are offsets
    // into its script. In a track source, bytes are music offsets.
    std::optional<uint32_t> instrument;
    int64_t start = 0;  // the first byte the line produced
    int64_t end = 0;    // one past its last byte; equal to `start` when it produced none
};

struct LineRecord {
    std::vector<std::string> sources;  // as the command line names them, in reading order
    std::vector<RecordedLine> lines;   // every line of every source, in reading order
    std::vector<uint32_t> block_sources;  // the source of each block on the block list
    std::vector<bool> block_is_main;      // whether that block is its track's main block
    std::vector<uint32_t> call_lines;     // the line (index into `lines`) of each label fixup

    uint32_t add_source(std::string_view name) {
        sources.emplace_back(name);
        return static_cast<uint32_t>(sources.size() - 1);
    }
};
