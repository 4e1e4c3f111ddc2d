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
    uint32_t text_start = 0;  // the line as written, without its line end, in LineRecord::texts
    uint32_t text_size = 0;
    // In an instrument source, the definition the line stands in; bytes are offsets
    // into its script. In a track source, bytes are music offsets.
    std::optional<uint32_t> instrument;
    int64_t start = 0;  // the first byte the line produced
    int64_t end = 0;    // one past its last byte; equal to `start` when it produced none
};

struct LineRecord {
    std::vector<std::string> sources;     // as the command line names them, in reading order
    std::vector<RecordedLine> lines;      // every line of every source, in reading order
    std::string texts;                    // the lines' texts end to end: one store, not one each
    std::vector<uint32_t> block_sources;  // the source of each block on the block list
    std::vector<bool> block_is_main;      // whether that block is its track's main block
    std::vector<uint32_t> call_lines;     // the line (index into `lines`) of each label fixup

    // Adds a line; its text is copied into the store.
    void add_line(uint32_t source, int64_t line, std::string_view text,
                  std::optional<uint32_t> instrument, int64_t start, int64_t end) {
        lines.push_back(RecordedLine{source, line, static_cast<uint32_t>(texts.size()),
                                     static_cast<uint32_t>(text.size()), instrument, start, end});
        texts += text;
    }

    std::string_view text(const RecordedLine& line) const {
        return std::string_view(texts).substr(line.text_start, line.text_size);
    }

    uint32_t add_source(std::string_view name) {
        sources.emplace_back(name);
        return static_cast<uint32_t>(sources.size() - 1);
    }
};
