// The lines of a run's sources as they were read, each with the bytes it produced,
// kept for a listing only when one is asked for.
#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One line, kept small: a listing records every line of every source.
struct RecordedLine {
    int64_t line = 0;
    // The bytes the line produced, from `start` to one before `end` (equal when it
    // produced none): offsets into its instrument's script in an instrument source,
    // music offsets in a track source. A listing is only written for an output of at
    // most 64 KiB, so 32 bits hold every offset it shows.
    uint32_t start = 0;
    uint32_t end = 0;
    // Where the line's text begins in LineRecord's text store: the chunk in the high 16
    // bits (five sources of at most 64 MiB fill some 5,200), the offset in the low 16.
    uint32_t text = 0;
    uint32_t instrument_number = 0;
    uint16_t source = 0;    // index into LineRecord::sources
    uint8_t text_size = 0;  // a line holds at most 255 characters
    bool in_instrument = false;

    // In an instrument source, the definition the line stands in.
    std::optional<uint32_t> instrument() const {
        return in_instrument ? std::optional<uint32_t>(instrument_number) : std::nullopt;
    }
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
        // A text begins below kChunk, where its offset fits the 16 bits it has: a blank
        // line after a full chunk begins the next one.
        if (chunks_.empty() || chunks_.back().size() + text.size() >= kChunk) {
            chunks_.emplace_back();
            chunks_.back().reserve(kChunk);
        }
        const auto chunk = static_cast<uint32_t>(chunks_.size() - 1);
        RecordedLine recorded;
        recorded.line = line;
        recorded.start = clamped(start);
        recorded.end = clamped(end);
        recorded.text = (chunk << 16) | static_cast<uint32_t>(chunks_.back().size());
        recorded.instrument_number = instrument.value_or(0);
        recorded.source = static_cast<uint16_t>(source);
        recorded.text_size = static_cast<uint8_t>(std::min<std::size_t>(text.size(), 255));
        recorded.in_instrument = instrument.has_value();
        chunks_.back() += text.substr(0, recorded.text_size);
        lines.push_back(recorded);
    }

    std::string_view text(const RecordedLine& line) const {
        return std::string_view(chunks_[line.text >> 16])
            .substr(line.text & 0xFFFF, line.text_size);
    }

    uint32_t add_source(std::string_view name) {
        sources.emplace_back(name);
        return static_cast<uint32_t>(sources.size() - 1);
    }

  private:
    // Texts are kept in chunks of 64 KiB that never move, so the store grows without copies.
    static constexpr std::size_t kChunk = 1 << 16;

    static uint32_t clamped(int64_t offset) {
        return static_cast<uint32_t>(std::min<int64_t>(std::max<int64_t>(offset, 0), UINT32_MAX));
    }

    std::vector<std::string> chunks_;
};
