// The lines of a run's sources as they were read, each with the bytes it produced,
// kept for a listing only when one is asked for.
#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One line as it was read. Numbers and offsets are kept in 32 bits, as a listing keeps
// every line of every source; beyond them the record counts as exhausted storage.
struct RecordedLine {
    uint32_t source = 0;  // index into LineRecord::sources
    uint32_t line = 0;    // its number in the source
    // In an instrument source, the definition the line stands in.
    std::optional<uint32_t> instrument;
    // The bytes the line produced, from `start` to one before `end` (equal when it
    // produced none): offsets into its instrument's script in an instrument source,
    // music offsets in a track source. A listing is only written for an output of at
    // most 64 KiB, so 32 bits hold every offset it shows.
    uint32_t start = 0;
    uint32_t end = 0;
    uint32_t text_start = 0;  // where its text begins in LineRecord's text store
    uint32_t text_size = 0;
};

class LineRecord {
  public:
    std::vector<std::string> sources;     // as the command line names them, in reading order
    std::deque<RecordedLine> lines;       // every line of every source, in reading order
    std::vector<uint32_t> block_sources;  // the source of each block on the block list
    std::vector<bool> block_is_main;      // whether that block is its track's main block
    std::vector<uint32_t> call_lines;     // the line (index into `lines`) of each label fixup

    // Adds a line; its text is copied into the store.
    void add_line(uint32_t source, int64_t line, std::string_view text,
                  std::optional<uint32_t> instrument, int64_t start, int64_t end) {
        if (line > UINT32_MAX || text_.size() + text.size() > UINT32_MAX) {
            throw std::bad_alloc();
        }
        lines.push_back(RecordedLine{
            source, static_cast<uint32_t>(line), instrument, clamped(start), clamped(end),
            static_cast<uint32_t>(text_.size()), static_cast<uint32_t>(text.size())});
        text_ += text;
    }

    std::string_view text(const RecordedLine& line) const {
        return std::string_view(text_).substr(line.text_start, line.text_size);
    }

    uint32_t add_source(std::string_view name) {
        sources.emplace_back(name);
        return static_cast<uint32_t>(sources.size() - 1);
    }

  private:
    static uint32_t clamped(int64_t offset) {
        return static_cast<uint32_t>(std::clamp<int64_t>(offset, 0, UINT32_MAX));
    }

    std::string text_;  // the texts of all lines, end to end
};
