/*
 * Writes a text listing that sets source lines beside the addresses and bytes they produced,
 * followed by summary tables and the room left in the address space. The text is gathered in one
 * buffer object, which hands it to the sink when it grows large and once more when it is
 * destroyed. The sfx and music listings share the instrument part; music adds the image header,
 * the track lines and the tables of blocks and tracks. The recorded lines must come with the
 * instrument source, number 0, first, since the instrument part stops at the first line of another
 * source.
 */
#include "driver/listing.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "files/output_file.h"
#include "music/track_lengths.h"
#include "text/hex_text.h"
#include "text/one_line.h"

namespace {

constexpr std::size_t kBytesPerLine = 16;
// Two hex digits and a blank for each byte, without the blank after the last: 47 columns.
constexpr std::size_t kBytesWidth = kBytesPerLine * 3 - 1;

// The listing being written: one line per source line or labelled run of bytes,
// handed to the sink 64 KiB at a time.
class ListingText {
  public:
    // The room above the flush size takes what a call adds before the size is checked, so the
    // buffer seldom has to grow. The sink is held by reference and must outlive the listing.
    explicit ListingText(const TextSink& sink) : sink_(sink) { text_.reserve(kFlushSize + 4096); }
    // A copy would send the same pending text to the sink a second time when destroyed.
    ListingText(const ListingText&) = delete;
    ListingText& operator=(const ListingText&) = delete;
    ~ListingText() { flush(); }

    // `count` bytes at `address`, 16 to a line; `tail` appends what ends the first line.
    template <typename Tail>
    void bytes(int64_t address, const uint8_t* bytes, std::size_t count, Tail&& tail) {
        std::size_t done = 0;
        // Runs at least once, so a source line that produced no bytes still gets its address and
        // text. 40 bytes make lines of 16, 16 and 8.
        do {
            const std::size_t chunk = std::min(kBytesPerLine, count - done);
            // The address and the bytes in their columns, the rest blank: a line made in
            // the string a character at a time makes the whole listing a quarter slower.
            char line[7 + kBytesWidth];
            std::memset(line, ' ', sizeof line);
            put_address(line, address + static_cast<int64_t>(done));
            const char* end = put_bytes(line + 7, bytes + done, chunk);
            // Only the first line is padded to its full 54 columns, so that with two more blanks
            // the tail starts in the same column whatever the number of bytes.
            if (done == 0) {
                text_.append(line, sizeof line);
                text_.append(2, ' ');
                tail(text_);
                // Takes off the padding when the tail adds nothing visible, and any blanks that
                // end the source text.
                text_.erase(text_.find_last_not_of(' ') + 1);
            } else {
                text_.append(line, static_cast<std::size_t>(end - line));  // the last byte ends it
            }
            text_ += '\n';
            done += chunk;
        } while (done < count);
        // Checked after a whole run of bytes, so the sink gets complete lines, and a piece can be
        // somewhat larger than the flush size.
        if (text_.size() >= kFlushSize) {
            flush();
        }
    }

    // The semicolon marks text made by the listing, as opposed to a source line, which starts with
    // its source's name and line number.
    void note(int64_t address, const uint8_t* data, std::size_t count, std::string_view what) {
        bytes(address, data, count, [&](std::string& out) {
            out += "; ";
            out += what;
        });
    }

    void source(int64_t address, const uint8_t* data, std::size_t count, const LineRecord& record,
                const RecordedLine& line) {
        bytes(address, data, count, [&](std::string& out) {
            out += record.sources[line.source];
            out += ':';
            out += std::to_string(line.line);
            out += "  ";
            append_one_line(out, record.text(line), true);
        });
    }

    // An empty text gives a lone semicolon, the spacer before each table. The size is not checked
    // here, so the closing tables wait in the buffer for the destructor.
    void comment(std::string_view text) {
        text_ += text.empty() ? ";" : "; ";
        text_ += text;
        text_ += '\n';
    }

  private:
    static constexpr std::size_t kFlushSize = 1 << 16;

    void flush() {
        // The sink is not called with an empty text.
        if (!text_.empty()) {
            sink_(text_);
            text_.clear();
        }
    }

    const TextSink& sink_;
    std::string text_;
};

// The instrument table block: its tables, then each instrument's source lines with
// the header and the bytes they produced.
void list_instrument_block(ListingText& listing, const ListingInput& input,
                           const std::vector<uint8_t>& block, int64_t block_base,
                           bool with_priorities) {
    const InstrumentTables tables{input.instruments.instrument_count(), with_priorities};
    const std::size_t n = tables.count;
    const uint8_t* bytes = block.data();
    const auto at = [&](std::size_t offset) { return block_base + static_cast<int64_t>(offset); };
    listing.note(at(tables.low_addresses()), bytes + tables.low_addresses(), n,
                 "instrument address table, low bytes");
    listing.note(at(tables.high_addresses()), bytes + tables.high_addresses(), n,
                 "instrument address table, high bytes");
    if (with_priorities) {
        listing.note(at(tables.priorities()), bytes + tables.priorities(), n, "priority table");
    }
    const std::vector<std::size_t> offsets = script_offsets(input.instruments, with_priorities);
    // Where the bytes that follow will lie; lines that belong to no instrument are shown at this
    // address.
    int64_t next = at(tables.scripts());
    std::optional<uint32_t> shown;
    for (const RecordedLine& line : input.record.lines) {
        // Source 0 is the instrument source; the lines of the tracks come after it.
        if (line.source != 0) {
            break;
        }
        // Also catches an instrument number beyond the table, which would read outside `offsets`.
        if (!line.instrument || *line.instrument >= n) {
            listing.source(next, bytes, 0, input.record, line);
            continue;
        }
        const std::size_t i = *line.instrument;
        const int64_t script = block_base + static_cast<int64_t>(offsets[i]);
        // The first line met of an instrument is its header line. Its bytes come from several
        // places, so the line is shown without bytes and the header follows as a note. `shown`
        // starts empty and thus differs from the first instrument.
        if (shown != line.instrument) {
            // The header line, then the header its commands and the layout filled.
            shown = line.instrument;
            const Instrument& instrument = input.instruments.instruments()[i];
            listing.source(script, bytes, 0, input.record, line);
            listing.note(script, bytes + offsets[i], kInstrumentHeaderSize,
                         "instrument header of " + instrument.name + ", note-off position at " +
                             address_text(script + instrument.note_off));
            next = script + kInstrumentHeaderSize;
            continue;
        }
        // A line's start and end count from the start of its instrument's script. With the block
        // at $4000, a script at offset 32 and a line from 8 to 10, the bytes are at $4028 and
        // $4029, and `next` becomes $402A.
        const int64_t address = script + line.start;
        listing.source(address, bytes + offsets[i] + line.start,
                       static_cast<std::size_t>(line.end - line.start), input.record, line);
        next = script + line.end;
    }
}

std::string shown_text(std::string_view text) {
    std::string shown;
    append_one_line(shown, text, true);
    return shown;
}

std::string byte_count(int64_t count) {
    return std::to_string(count) + (count == 1 ? " byte" : " bytes");
}

// The output's size and the room the address space has left after it: the output runs
// from its base address to $FFFF, and past $FFFF it wraps to $0000.
std::string bytes_left(std::size_t size, int64_t base) {
    // From base $FF00 there is room for 256 bytes: a size of 256 leaves 0 bytes, and 300 runs 44
    // bytes past $FFFF.
    const int64_t room = 0x10000 - base;
    const auto used = static_cast<int64_t>(size);
    const std::string total = "total " + byte_count(used) + "; ";
    if (used <= room) {
        return total + byte_count(room - used) + " left to $FFFF";
    }
    return total + "runs " + byte_count(used - room) + " past $FFFF and wraps to $0000";
}

void list_instrument_table(ListingText& listing, const ListingInput& input, int64_t block_base,
                           bool with_priorities) {
    listing.comment("");
    listing.comment("instruments: number, name, address, size");
    const std::vector<std::size_t> offsets = script_offsets(input.instruments, with_priorities);
    for (std::size_t i = 0; i < offsets.size(); ++i) {
        const Instrument& instrument = input.instruments.instruments()[i];
        listing.comment("  " + std::to_string(i) + "  " + shown_text(instrument.name) + "  " +
                        address_text(block_base + static_cast<int64_t>(offsets[i])) + "  " +
                        std::to_string(instrument.script.size()) + " bytes");
    }
}

// Where in the sources each label is called from.
std::map<std::string, std::string> callers(const ListingInput& input) {
    std::map<std::string, std::string> places;
    const std::vector<LabelFixup>& calls = input.lists.calls();
    // Calls and their recorded lines are matched by position, so the loop ends with the shorter
    // list. `call_lines` holds indices into the record's lines.
    for (std::size_t f = 0; f < calls.size() && f < input.record.call_lines.size(); ++f) {
        const RecordedLine& line = input.record.lines[input.record.call_lines[f]];
        // The first call of a label creates an empty entry; later ones are joined with commas, as
        // in "a.txt:3, a.txt:9".
        std::string& place = places[calls[f].label];
        place += (place.empty() ? "" : ", ") + input.record.sources[line.source] + ":" +
                 std::to_string(line.line);
    }
    return places;
}

// Ticks as the walker counted them, or why it could not.
std::string ticks_text(const Walk& walk) {
    switch (walk.fault) {
        case WalkFault::none:
            return std::to_string(walk.ticks) + " ticks";
        case WalkFault::unknown_opcode:
        case WalkFault::cut_off:
            return "ticks unknown: an event that can't be read";
        case WalkFault::call_outside:
            return "ticks unknown: a call outside the music data";
        case WalkFault::calls_too_deep:
            return "ticks unknown: calls nest deeper than " + std::to_string(kMaxCallDepth);
        case WalkFault::loops_too_deep:
            return "ticks unknown: more than " + std::to_string(kMaxOpenLoops) +
                   " loops open at once";
        case WalkFault::stray_endloop:
            return "ticks unknown: an endloop with no loop open";
        case WalkFault::stray_return:
            return "ticks unknown: a return with no call to return to";
        case WalkFault::event_budget:
            // One less than the events counted, so a count of 101 reads as more than 100.
            return "ticks unknown: more than " + std::to_string(walk.events - 1) + " events";
    }
    return "";
}

void list_tracks_table(ListingText& listing, const BuiltSong& song, uint64_t& budget) {
    listing.comment("");
    listing.comment("tracks: number, length, how it ends");
    for (const TrackLength& length : track_lengths(song, budget)) {
        // A walk that ended in neither of these ways gets no remark on its end.
        const char* ending = length.walk.end == WalkEnd::end ? "  at its end"
                             : length.walk.end == WalkEnd::past_image
                                 ? "  past the image's last byte"
                                 : "";
        listing.comment("  " + std::to_string(length.track) + "  " + ticks_text(length.walk) +
                        ending);
    }
}

void list_blocks_table(ListingText& listing, const ListingInput& input, const BuiltSong& song,
                       uint64_t& budget, int64_t music_address) {
    const BlockLists& lists = input.lists;
    const std::map<std::string, std::string> called = callers(input);
    listing.comment("");
    listing.comment("blocks: label, track, address, size, ticks a pass, use");
    for (std::size_t b = 0; b < lists.block_count(); ++b) {
        const std::string label(lists.block_label(b));
        // Sources count the instrument source as 0, so source 1 is track 0. A block without a
        // recorded source is shown under track 0.
        const uint32_t track =
            b < input.record.block_sources.size() ? input.record.block_sources[b] - 1 : 0;
        std::string use;
        if (b < input.record.block_is_main.size() && input.record.block_is_main[b]) {
            use = "main block of track " + std::to_string(track);
        }
        // Looked up by the label as it stands in the calls, not by its shown form, which may
        // differ. A main block can be called too and then gets both remarks, joined by a
        // semicolon.
        if (const auto calls = called.find(label); calls != called.end()) {
            use += (use.empty() ? "" : "; ") + ("called from " + calls->second);
        }
        if (use.empty()) {
            use = "not called";
        }
        listing.comment("  " + shown_text(label) + "  track " + std::to_string(track) + "  " +
                        address_text(music_address + lists.block_offset(b)) + "  " +
                        std::to_string(lists.block_bytes(b).size()) + " bytes  " +
                        ticks_text(block_pass_ticks(song, b, budget)) + "  " + use);
    }
}

}  // namespace

void write_sfx_listing(const ListingInput& input, const std::vector<uint8_t>& block,
                       int32_t block_base, const std::string& output_name, const TextSink& sink) {
    // The destructor sends the last piece, so the sink has the complete listing only once this
    // function has returned.
    ListingText listing(sink);
    listing.comment("listing of " + shown_text(output_name) + " for base address " +
                    address_text(block_base));
    list_instrument_block(listing, input, block, block_base, true);
    list_instrument_table(listing, input, block_base, true);
    listing.comment(bytes_left(block.size(), block_base));
}

void write_music_listing(const ListingInput& input, const std::vector<uint8_t>& image,
                         uint16_t base_address, std::size_t instrument_block_size,
                         const std::string& output_name, const TextSink& sink) {
    ListingText listing(sink);
    const int64_t base = base_address;
    listing.comment("listing of " + shown_text(output_name) + " for base address " +
                    address_text(base));
    const uint8_t* bytes = image.data();
    const auto at = [base](std::size_t offset) { return base + static_cast<int64_t>(offset); };
    listing.note(at(kTrackPriorities), bytes + kTrackPriorities, kMaxTracks, "track priorities");
    listing.note(at(kMainAddressesLow), bytes + kMainAddressesLow, kMaxTracks,
                 "main block addresses, low bytes");
    listing.note(at(kMainAddressesHigh), bytes + kMainAddressesHigh, kMaxTracks,
                 "main block addresses, high bytes");
    listing.note(at(kInstrumentTableLow), bytes + kInstrumentTableLow, 2,
                 "address of the instrument address table, low bytes");
    listing.note(at(kInstrumentTableHigh), bytes + kInstrumentTableHigh, 2,
                 "address of the instrument address table, high bytes");
    const int64_t block_base = base + static_cast<int64_t>(kMusicHeaderSize);
    // A copy of the instrument block alone, so that its offsets start at 0 as in the sfx listing.
    // The image must hold at least the header and `instrument_block_size` bytes.
    const std::vector<uint8_t> block(
        image.begin() + kMusicHeaderSize,
        image.begin() + static_cast<std::ptrdiff_t>(kMusicHeaderSize + instrument_block_size));
    // The block in a music image has no priority table, so both instrument lists must be told so,
    // or their offsets would be wrong.
    list_instrument_block(listing, input, block, block_base, false);

    const std::size_t data = kMusicHeaderSize + instrument_block_size;
    const int64_t music_address = base + static_cast<int64_t>(data);
    // Calls were recorded in reading order, so the next call's line is met in order.
    const std::vector<uint32_t>& call_lines = input.record.call_lines;
    std::size_t next_call = 0;
    int64_t next = music_address;
    // Counts the lines of the instrument source too, because `call_lines` indexes the whole
    // record. It is advanced in the loop header so that skipped lines count as well.
    uint32_t index = 0;
    for (auto line_at = input.record.lines.begin(); line_at != input.record.lines.end();
         ++line_at, ++index) {
        const RecordedLine& line = *line_at;
        if (line.source == 0) {
            continue;
        }
        const int64_t address = music_address + line.start;
        const uint8_t* from = bytes + data + line.start;
        const auto count = static_cast<std::size_t>(line.end - line.start);
        if (next_call >= call_lines.size() || call_lines[next_call] != index) {
            // A line without bytes is shown where the line before it ended.
            listing.source(count > 0 ? address : next, from, count, input.record, line);
        } else {
            // The call's opcode is the line's; the address after it was patched in later.
            const LabelFixup& fixup = input.lists.calls()[next_call++];
            // Both offsets count from the start of the music data. For a line from 40 to 43 with
            // its fixup at 41, one byte is shown beside the source line and the other two as the
            // call address.
            const auto opcode_bytes = static_cast<std::size_t>(fixup.offset - line.start);
            listing.source(address, from, opcode_bytes, input.record, line);
            listing.note(address + static_cast<int64_t>(opcode_bytes), from + opcode_bytes,
                         count - opcode_bytes, "call address: " + shown_text(fixup.label));
        }
        next = music_address + line.end;
    }
    list_instrument_table(listing, input, block_base, false);
    const BuiltSong song{input.lists, {image, base_address, data}, data};
    // Every walk of the listing shares one budget: a song of endless loops in many
    // blocks costs no more than one.
    uint64_t budget = kDefaultEventBudget;
    // The blocks table walks first and the tracks table has what is left of the budget, so
    // changing their order can change which ticks are shown as unknown.
    list_blocks_table(listing, input, song, budget, music_address);
    list_tracks_table(listing, song, budget);
    // The size is that of the whole image, with its header and instrument block, and so is counted
    // from the base address.
    listing.comment(bytes_left(image.size(), base));
}
