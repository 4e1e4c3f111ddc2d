// The music compiler: music blocks, the block list, label fixups, the track
// table and the track compile state, and the operations over them.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "files/source_file.h"
#include "instruments/instruments.h"
#include "music/image_layout.h"
#include "report/reporter.h"
#include "text/line_record.h"
#include "text/name_index.h"
#include "text/reading_place.h"
#include "text/token_cursor.h"

// The open block: a labelled run of track bytes, moved onto the block list when it closes.
struct MusicBlock {
    std::string label;
    std::vector<uint8_t> bytes;
    int64_t line = 0;    // its label line
    uint32_t track = 0;  // the track whose source holds it
};

// The placeholder address of one `call`, to be filled in once every block is known.
struct LabelFixup {
    int64_t line = 0;     // source line of the call
    int64_t column = 0;   // and the label's column there
    std::string label;    // the called label
    uint16_t offset = 0;  // music offset of the first of the two address bytes
    uint8_t track = 0;    // the track whose source holds the call
    uint32_t caller = 0;  // the position on the block list of the block that calls
};

// What the warnings about a whole song need to know of a block: kept for each
// closed block, beside the block list, only while a warning is on.
struct BlockFacts {
    int64_t line = 0;    // its label line
    int64_t column = 0;  // and the label's column there
    uint32_t track = 0;
    bool is_main = false;
    bool has_return = false;
    bool has_end = false;  // `end`, or `priority 0`, its very bytes
};

// One track's main block, as the image header names it.
struct Track {
    bool main_defined = false;
    int32_t priority = 0;
    int64_t main_offset = 0;
};

// The song the track sources of one run build: the block list, each closed block with
// its label and bytes, the calls whose addresses are filled in once every block is
// known, and the track table. A music offset counts the bytes of the blocks before it:
// the music data of the image is the blocks' bytes in block-list order.
class BlockLists {
  public:
    // Moves a closed block onto the block list, leaving `block` empty for the next
    // one. `facts` are kept for the warnings about the whole song, given while a
    // warning is on.
    void add_block(MusicBlock& block, const std::optional<BlockFacts>& facts);

    // Records a call of `label` in the open block, which will close as the next block
    // on the block list, by `track` at `line`, the label at `column` (0 when no message
    // form shows one); its address goes at music offset `offset`.
    void add_call(std::string_view label, int64_t offset, int64_t line, int64_t column,
                  int32_t track);

    // Makes the block that begins after the closed ones the main block of `track`;
    // false when the track has one already.
    [[nodiscard]] bool set_main_block(std::size_t track, int32_t priority);

    // Records that the instrument numbered `index` is used, for the unused warning.
    void mark_instrument_used(std::size_t index);

    // The position on the block list of the block labelled exactly `label`, or none.
    std::optional<std::size_t> find_block(std::string_view label) const {
        return by_label_.find(label, [this](std::size_t i) { return block_label(i); });
    }

    std::size_t block_count() const { return blocks_.size(); }
    std::string_view block_label(std::size_t position) const {
        const BlockEntry& entry = blocks_[position];
        return std::string_view(labels_).substr(entry.label_start, entry.label_size);
    }
    // The music offset of the block's first byte.
    int64_t block_offset(std::size_t position) const { return blocks_[position].offset; }
    // The block's label line, and the track whose source holds it.
    int64_t block_line(std::size_t position) const { return blocks_[position].line; }
    uint32_t block_track(std::size_t position) const { return blocks_[position].track; }
    // The block's bytes: a block ends where the next one on the list begins.
    std::span<const uint8_t> block_bytes(std::size_t position) const;
    // The position of the block that holds music offset `offset`, the last one that
    // begins at or before it; the list holds a block that does.
    std::size_t block_at(int64_t offset) const;

    // Every closed block's bytes, in block-list order.
    const std::vector<uint8_t>& music_data() const { return bytes_; }
    // The music offset after the closed blocks and the bytes of the open one.
    int64_t offset_after(const MusicBlock& open) const {
        return static_cast<int64_t>(bytes_.size() + open.bytes.size());
    }

    const std::vector<LabelFixup>& calls() const { return calls_; }
    const std::vector<Track>& tracks() const { return tracks_; }
    // Each block's facts, in block-list order; none when no warning was on.
    const std::optional<std::vector<BlockFacts>>& facts() const { return facts_; }
    bool instrument_used(std::size_t index) const {
        return index < instruments_used_.size() && instruments_used_[index];
    }

  private:
    // Where a closed block's label and bytes are kept: every label end to end in one
    // string, every block's bytes in one vector.
    struct BlockEntry {
        uint32_t label_start = 0;
        uint32_t label_size = 0;
        int64_t offset = 0;
        int64_t line = 0;
        uint32_t track = 0;
    };

    std::vector<BlockEntry> blocks_;
    std::string labels_;
    std::vector<uint8_t> bytes_;
    NameIndex by_label_;  // positions in `blocks_`
    std::vector<LabelFixup> calls_;
    std::vector<Track> tracks_ = std::vector<Track>(kMaxTracks);
    std::optional<std::vector<BlockFacts>> facts_;
    std::vector<bool> instruments_used_;  // per instrument number, while a warning is on
};

// The state of one track source, made fresh for each. Only the current instrument
// index runs on from one track source to the next: `TrackSources` carries it.
struct TrackState {
    int32_t track_index = 0;
    int32_t current_instrument_index = 0;
    bool instrument_chosen = false;       // a `using` of this source chose the current instrument
    bool sfx_without_using_told = false;  // the instrument warning was given for this source
    bool instrument_sent = false;
    bool last_was_note = false;
    BlockFacts open_facts;                // of the open block
    std::vector<SourcePlace> open_loops;  // the open block's loops not yet closed
};

// The place of `line` and `column` in the source of `track`, as `track_names` (the
// command line's track sources, in order) name it.
inline SourcePlace track_place(const std::vector<std::string>& track_names, std::size_t track,
                               int64_t line, int64_t column) {
    return {track < track_names.size() ? track_names[track] : std::string(), line, column};
}

// What the track reader, a track command or a note statement works with.
struct MusicContext {
    Reporter& reporter;
    TokenCursor& cursor;
    const ReadingPlace& place;  // where the line is, for the messages about it
    const InstrumentTable& instruments;
    BlockLists& lists;
    TrackState& state;
    LineRecord* record = nullptr;  // every line is kept here for a listing, when asked for
};

// Appends one byte to the open block.
inline void emit_music_byte(MusicBlock& block, uint8_t byte) {
    block.bytes.push_back(byte);
}

// Reads the track sources of one song, one after another, into the block list as
// tracks 0 to 3: each with a fresh track state, only the current instrument index
// running on from one source to the next.
class TrackSources {
  public:
    TrackSources(Reporter& reporter, const InstrumentTable& instruments, BlockLists& lists,
                 LineRecord* record = nullptr)
        : reporter_(reporter), instruments_(instruments), lists_(lists), record_(record) {}

    // Reads the next track source into blocks and closes it; false after reporting
    // the failure. With a record, every line is kept there for a listing.
    [[nodiscard]] bool compile_next(SourceFile& source);
    // A track source that could not be opened keeps its track number, so that the
    // sources after it, read while the reporter keeps going, are named by theirs.
    void pass_over() { ++next_track_; }

  private:
    Reporter& reporter_;
    const InstrumentTable& instruments_;
    BlockLists& lists_;
    LineRecord* record_;
    int32_t next_track_ = 0;
    int32_t current_instrument_index_ = 0;
};

// The music image for `base_address`, with the bytes after the header left for the
// instrument table block; none after reporting a failure. `track_names` are the
// sources of the tracks, which the unresolved-label error names.
std::optional<std::vector<uint8_t>> build_music_image(const BlockLists& lists,
                                                      const InstrumentBlock& instrument_block,
                                                      uint16_t base_address,
                                                      const std::vector<std::string>& track_names,
                                                      Reporter& reporter);

// Reports the calls of labels no block has, each with the nearest label as a hint: the
// first only, or, while the reporter keeps going, every one. True when every label was
// found.
[[nodiscard]] bool report_unresolved_labels(const BlockLists& lists,
                                            const std::vector<std::string>& track_names,
                                            Reporter& reporter);

// Reports the warnings about the song as a whole: called blocks without return,
// blocks nothing calls, instruments no track uses (of `instrument_source`).
void warn_about_song(const BlockLists& lists, const InstrumentTable& instruments,
                     const std::vector<std::string>& track_names,
                     std::string_view instrument_source, Reporter& reporter);
