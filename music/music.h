// The music compiler: music blocks, the block list, label fixups, the track
// table and the track compile state, and the operations over them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "instruments/instruments.h"
#include "io/line_record.h"
#include "io/name_index.h"
#include "io/reporter.h"
#include "io/source_file.h"
#include "io/token_cursor.h"
#include "music/image_layout.h"

// The open block: a labelled run of track bytes, moved onto the block list when it closes.
struct MusicBlock {
    std::string label;
    std::vector<uint8_t> bytes;

    int32_t length() const { return static_cast<int32_t>(bytes.size()); }
};

// A closed block on the block list: where its label and its bytes are kept.
struct BlockEntry {
    uint32_t label_start = 0;  // in MusicLists::labels
    uint32_t label_size = 0;
    int64_t offset = 0;  // music offset of the block's first byte, in MusicLists::block_bytes
};

// The placeholder address of one `call`, to be filled in once every block is known.
struct LabelFixup {
    int64_t line = 0;     // source line of the call
    std::string label;    // the called label
    uint16_t offset = 0;  // music offset of the first of the two address bytes
    uint8_t track = 0;    // the track whose source holds the call
    uint32_t caller = 0;  // the position on the block list of the block that calls
};

// What the warnings about a whole song need to know of a block: kept for each
// closed block, beside the block list, only while a warning is on.
struct BlockFacts {
    int64_t line = 0;  // its label line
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

// Everything the track sources of one run accumulate.
// Closed blocks keep their labels and bytes end to end in two stores instead of one
// allocation each: the image is their bytes in block-list order anyway.
struct MusicLists {
    std::vector<BlockEntry> blocks;    // the block list, in the order blocks were closed
    std::string labels;                // every closed block's label
    std::vector<uint8_t> block_bytes;  // every closed block's bytes
    NameIndex block_by_label;          // positions in `blocks`
    std::vector<LabelFixup> fixups;
    std::vector<Track> tracks = std::vector<Track>(kMaxTracks);
    int64_t music_offset = 0;            // bytes appended to all blocks so far
    std::vector<BlockFacts> facts;       // per block on the block list, while warnings are on
    std::vector<bool> instruments_used;  // per instrument number, while warnings are on

    std::string_view block_label(std::size_t position) const {
        const BlockEntry& entry = blocks[position];
        return std::string_view(labels).substr(entry.label_start, entry.label_size);
    }

    // The position in `blocks` of the block labelled exactly `label`, or none.
    std::optional<std::size_t> find_block(std::string_view label) const {
        return block_by_label.find(label, [this](std::size_t i) { return block_label(i); });
    }
};

// The state of one track source, made fresh for each. Only the current instrument
// index runs on from one track source to the next: the caller passes it in.
struct TrackState {
    int32_t track_index = 0;
    int32_t current_instrument_index = 0;
    int64_t line_number = 0;
    std::optional<std::string> current_instrument_name;
    bool instrument_chosen = false;
    bool instrument_sent = false;
    bool last_was_note = false;
    BlockFacts open_facts;            // of the open block
    std::vector<int64_t> open_loops;  // lines of the open block's loops not yet closed
};

// The place of `line` in the source of `track`, as `track_names` (the command line's
// track sources, in order) name it.
inline SourcePlace track_place(const std::vector<std::string>& track_names, std::size_t track,
                               int64_t line) {
    return {track < track_names.size() ? track_names[track] : std::string(), line};
}

// What the track reader, a track command or a note statement works with.
struct MusicContext {
    Reporter& reporter;
    TokenCursor& cursor;
    const InstrumentTable& instruments;
    MusicLists& lists;
    TrackState& state;
    LineRecord* record = nullptr;  // every line is kept here for a listing, when asked for
};

// Appends one byte to the open block and advances the music offset.
inline void emit_music_byte(MusicContext& context, MusicBlock& block, uint8_t byte) {
    block.bytes.push_back(byte);
    ++context.lists.music_offset;
}
// Moves a closed block onto the block list, leaving `block` empty for the next one.
void add_block(MusicLists& lists, MusicBlock& block);
// Records the placeholder of one call, made by `track` at `line` in the open block,
// which will close as the next block on the block list.
void add_fixup(MusicLists& lists, std::string_view label, int64_t music_offset, int64_t line,
               int32_t track);

// Reads one track source into blocks on the block list and closes it; false after
// reporting the failure. `context.state` is the source's fresh track state.
[[nodiscard]] bool compile_track_source(SourceFile& source, MusicContext& context);

// The music image for `base_address`, with the bytes after the header left for the
// instrument table block; none after reporting a failure. `track_names` are the
// sources of the tracks, which the unresolved-label error names.
std::optional<std::vector<uint8_t>> build_music_image(const MusicLists& lists,
                                                      const InstrumentBlock& instrument_block,
                                                      uint16_t base_address,
                                                      const std::vector<std::string>& track_names,
                                                      Reporter& reporter);

// Reports the warnings about the song as a whole: called blocks without return,
// blocks nothing calls, instruments no track uses (of `instrument_source`).
void warn_about_song(const MusicLists& lists, const InstrumentTable& instruments,
                     const std::vector<std::string>& track_names,
                     std::string_view instrument_source, Reporter& reporter);
