/*
 * Turns a compiled music image into a text listing, and checks whether a symbols file belongs to
 * an image. Both start from the layout, which gives the scripts, the main blocks and the point
 * where music data begins. The listing then decodes the instrument scripts, walks the track events
 * from that point to the end of the image, and merges in a mark line for each block start. Work is
 * done in image offsets; an address is base plus offset, wrapped to 16 bits, and is turned back by
 * subtracting the base under the same mask. A decoding failure ends the listing and is handed up
 * with its reason and offset.
 */
#include <algorithm>
#include <array>
#include <iterator>
#include <map>
#include <optional>

#include "bvxdis/disassembler.h"
#include "bvxdis/messages.h"
#include "bvxdis/operand_text.h"
#include "bvxdis/script_decoder.h"
#include "instruments/instruments.h"
#include "music/music.h"
#include "music/music_events.h"
#include "music/notes.h"
#include "music/track_commands.h"
#include "text/hex_text.h"

namespace {

// The header size as std::size_t, the type of offsets, so that it can be added to them and passed
// to std::max beside them without a cast.
constexpr auto kScriptHeader = static_cast<std::size_t>(kInstrumentHeaderSize);

// The name a listing gives each semitone of the octave: the natural, else the sharp.
std::string_view semitone_name(int semitone) {
    // Holds the first sharp seen while the search for a natural goes on. A natural returns at
    // once, so the order of rows in the table doesn't decide between the two.
    std::string_view sharp;
    for (const NoteName& row : note_table) {
        // Rows with an octave adjustment are skipped: they spell a pitch from a neighbouring
        // octave, and the octave number that note_name appends would then be wrong.
        if (row.semitone == semitone && row.octave_adjustment == 0) {
            if (row.name[1] == '.') {
                return row.name;
            }
            // The second character tells the kind of name: '.' a natural, 's' a sharp. Other
            // spellings are passed over, so a black key has one fixed name in listings.
            if (row.name[1] == 's' && sharp.empty()) {
                sharp = row.name;
            }
        }
    }
    return sharp;
}

// The name of the note `from_c0` semitones above c.0, as a listing shows it.
std::string note_name(int64_t from_c0) {
    // Rounds down, where plain C++ division would round towards zero, so the semitone below stays
    // in 0 to 11. For -1 it gives -((1 + 11) / 12) = -1 and semitone 11, "b.-1"; for -12 octave -1
    // and semitone 0, "c.-1"; for 14 octave 1 and semitone 2.
    const int64_t octave = from_c0 >= 0 ? from_c0 / 12 : -((-from_c0 + 11) / 12);
    return std::string(semitone_name(static_cast<int>(from_c0 - 12 * octave))) +
           std::to_string(octave);
}

// The notes c.-1 to b.10 give these timer settings at the default tuning: each
// setting's lowest and highest note, counted in semitones from c.0.
struct NoteRange {
    int64_t lowest = 0;
    int64_t highest = 0;
};

// Inverts the note-to-setting calculation by running it for each note once. The table is built on
// the first call and kept for later ones, so a listing with many events doesn't repeat the work.
const std::map<uint32_t, NoteRange>& note_settings() {
    static const std::map<uint32_t, NoteRange> settings = [] {
        std::map<uint32_t, NoteRange> found;
        // 131 is 12 * 10 + 11, the b of octave 10. The upward order matters: the first note to
        // give a setting is its lowest and the last is its highest.
        for (int64_t from_c0 = -12; from_c0 <= 131; ++from_c0) {
            const uint32_t setting =
                timer_setting(semitone_frequency(from_c0 - kReferenceSemitone), kDefaultTuning);
            // try_emplace leaves an existing entry alone, so lowest keeps the first note, while
            // the next line moves highest on each time. If 130 and 131 give the same setting, the
            // entry goes from {130, 130} to {130, 131}.
            const auto range = found.try_emplace(setting, NoteRange{from_c0, from_c0}).first;
            range->second.highest = from_c0;
        }
        return found;
    }();
    return settings;
}

// " (name)" when a note gives `setting` at the default tuning, " (lowest to highest)"
// when several do; nothing for a setting no note gives.
std::string note_of_setting(uint32_t setting) {
    const auto found = note_settings().find(setting);
    if (found == note_settings().end()) {
        return "";
    }
    const NoteRange& notes = found->second;
    return " (" + note_name(notes.lowest) +
           (notes.highest != notes.lowest ? " to " + note_name(notes.highest) : "") + ")";
}

// One track event as the listing shows it. The text is complete when the event is made, so nothing
// here refers back to the decoder or the image.
struct Event {
    std::size_t offset = 0;
    std::size_t size = 0;
    std::string text;
    // Set for calls alone; block_marks uses it to find blocks that no track header names. It is
    // the wrapped distance from the base and isn't checked against the size of the image.
    std::optional<std::size_t> call_target;  // image offset of a call's target
};

// Decodes events one after another and words them for the listing. It keeps a reference to the
// image and a pointer to the symbols, so both must outlive it.
class MusicDecoder {
  public:
    MusicDecoder(const std::vector<uint8_t>& image, uint16_t base, const MusicSymbols* symbols)
        : image_(image), base_(base), symbols_(symbols) {}

    // Walks from one event to the next by the size just decoded, so `from` must be the start of an
    // event: one byte off, and operands would be read as opcodes. The first bad event drops those
    // already found. Starting at the end of the image gives an empty list.
    Decoded<std::vector<Event>> decode(std::size_t from) {
        std::vector<Event> events;
        for (std::size_t at = from; at < image_.size();) {
            Decoded<Event> event = decode_event(at);
            if (!event) {
                return Unexpected{event.error()};
            }
            at += event->size;
            events.push_back(std::move(*event));
        }
        return events;
    }

  private:
    // The pitch word and the duration of a note or sfx event.
    static std::string event_text(const MusicEvent& event) {
        const uint32_t value = event.word;
        // Words up to 1023 are shown as timer settings, with the note or notes that give them;
        // larger ones are not looked up. A word of 1024 with duration 6 reads "value 1024,
        // duration 6".
        std::string text = value <= 1023 ? "timer " + std::to_string(value) + note_of_setting(value)
                                         : "value " + std::to_string(value);
        return text + ", duration " + std::to_string(event.duration);
    }

    Decoded<Event> decode_event(std::size_t at) {
        const Expected<MusicEvent, EventFault> decoded = decode_music_event(image_, at);
        if (!decoded) {
            if (decoded.error() == EventFault::unknown_opcode) {
                return decode_failure(dis_msg::unknown_track_opcode, at,
                                      {std::to_string(image_[at])});
            }
            return decode_failure(dis_msg::event_cut_off, at);
        }
        const MusicEvent& music = *decoded;
        // The opcode is used directly as an index, so the rows of track_opcodes must stand in the
        // order of the opcode values. Unknown opcodes have already returned above.
        const TrackOpcodeInfo& info = track_opcodes[static_cast<std::size_t>(music.opcode)];
        Event event;
        event.offset = at;
        event.size = music.size;
        std::string text(info.keyword);
        // The text starts as the command's keyword and most cases append their operand. The two
        // event cases replace it instead, because they are worded as events rather than commands.
        switch (info.operands) {
            case TrackOperands::none:
                break;
            case TrackOperands::byte:
                // The end of a block arrives as a command with a byte operand; it is shown as
                // "end", without keyword or number.
                text = music.is_end() ? "end" : text + " " + std::to_string(music.value);
                break;
            case TrackOperands::word:
                if (info.flow == TrackFlow::call) {
                    const uint32_t target = music.word;
                    // The mask makes targets work when the image crosses $FFFF: with base $F000
                    // and target $0100 the difference wraps to offset $1100.
                    event.call_target = (target - base_) & 0xFFFF;
                    // Without symbols the iterator is a mere placeholder. It must not be compared
                    // or followed, which is why the test below looks at the pointer first.
                    const auto label = symbols_ != nullptr
                                           ? symbols_->blocks.find(target)
                                           : std::map<uint32_t, std::string>::const_iterator{};
                    if (symbols_ != nullptr && label != symbols_->blocks.end()) {
                        text += " " + label->second + " (" + address_text(target) + ")";
                    } else {
                        text += " " + address_text(target);
                    }
                } else {
                    text += " " + std::to_string(music.word);
                }
                break;
            case TrackOperands::pitch:
                text += " " +
                        fraction_text(low_byte(music.word), high_byte(music.word), music.fraction);
                break;
            case TrackOperands::duration:
                text += " " + std::to_string(music.duration);
                break;
            case TrackOperands::instrument_event:
                text = "event, instrument " + std::to_string(music.value) +
                       instrument_name(music.value) + ": " + event_text(music);
                break;
            case TrackOperands::event:
                text = "event, same instrument: " + event_text(music);
                break;
        }
        event.text = text;
        return event;
    }

    // " (name)" when the symbols name instrument `number`.
    std::string instrument_name(std::size_t number) const {
        // The list may be shorter than the instrument numbers in use, and may hold empty names for
        // numbers without a symbol. Both give no name, and the listing shows the number alone.
        if (symbols_ == nullptr || number >= symbols_->instruments.size() ||
            symbols_->instruments[number].empty()) {
            return "";
        }
        return " (" + symbols_->instruments[number] + ")";
    }

    const std::vector<uint8_t>& image_;
    uint16_t base_;
    // Null when the listing is made without a symbols file, so each use has to test it first.
    const MusicSymbols* symbols_;
};

// Shows the bytes from `from` up to but not including `to`, 16 to a row. The last row takes what
// is left: 21 bytes give rows of 16 and 5. An empty range gives no text.
std::string raw_lines(const std::vector<uint8_t>& image, std::size_t from, std::size_t to,
                      uint16_t base) {
    std::string text;
    for (std::size_t at = from; at < to; at += 16) {
        text += "  " + address_text(base + static_cast<uint32_t>(at)) + "  " +
                bytes_text(image.data() + at, std::min<std::size_t>(16, to - at)) + "\n";
    }
    return text;
}

// The image's layout, and where its music data begins.
struct Layout : MusicLayout {
    std::size_t data = 0;     // the first main block: music data surely begins here
    bool data_known = false;  // true when the symbols told where it begins
};

// Reads the layout and words its faults as errors at the header or table position concerned. It
// then settles where music data begins: at the symbols' address if that is plausible, else at the
// first main block.
Decoded<Layout> read_layout(const std::vector<uint8_t>& image, const MusicSymbols* symbols) {
    const Expected<MusicLayout, LayoutProblem> read = read_music_layout(image);
    if (!read) {
        const std::size_t index = read.error().index;
        switch (read.error().fault) {
            case LayoutProblem::Fault::too_short:
                return decode_failure(dis_msg::image_too_short, image.size());
            case LayoutProblem::Fault::instrument_tables_outside:
                return decode_failure(dis_msg::instrument_tables_outside, kInstrumentTableLow);
            case LayoutProblem::Fault::instrument_entry_misplaced:
                return decode_failure(dis_msg::instrument_entry_misplaced, kMusicHeaderSize + index,
                                      {std::to_string(index)});
            case LayoutProblem::Fault::main_block_outside:
                return decode_failure(dis_msg::main_block_outside, kMainAddressesLow + index,
                                      {std::to_string(index)});
        }
    }
    Layout layout{*read};
    // The image size is the starting value for the minimum. Mains at 144, 96 and 117 give 96.
    // Blocks reached by calls may lie before it, so without symbols this is the latest possible
    // start, not the certain one.
    layout.data = image.size();
    for (const std::size_t main : layout.mains) {
        layout.data = std::min(layout.data, main);
    }
    // The symbols say where the music data begins, and so where the last script ends.
    if (symbols != nullptr && symbols->music_data) {
        const std::size_t data = (*symbols->music_data - layout.base) & 0xFFFF;
        // Music data can't begin inside the last script's header nor after the first main block.
        // With the last script at 100, a 14-byte header and the first main block at 180, offsets
        // 114 to 180 are accepted. Another value is ignored without an error here;
        // symbols_mismatch is what reports it.
        if (data >= layout.scripts.back() + kScriptHeader && data <= layout.data) {
            layout.data = data;
            layout.data_known = true;
        }
    }
    return layout;
}

// Decodes the scripts in table order and stops at the first that fails. `decided_end` is left just
// past the last decoded script, so that the caller can show the bytes between there and the music
// data.
Decoded<std::string> instruments_listing(const std::vector<uint8_t>& image, const Layout& layout,
                                         const MusicSymbols* symbols, std::size_t& decided_end) {
    std::string text = "\n; instrument table block at " +
                       address_text(layout.base + static_cast<uint32_t>(kMusicHeaderSize)) + "\n";
    const std::size_t n = layout.instruments;
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t offset = layout.scripts[i];
        const uint32_t address = layout.base + static_cast<uint32_t>(offset);
        const bool last = i + 1 == n;
        const bool open_ended = last && !layout.data_known;
        // A script's length isn't stored, so it is taken as the distance to the next script, or to
        // the music data for the last one. This needs the script offsets in ascending order.
        std::size_t length = last ? layout.data - offset : layout.scripts[i + 1] - offset;
        if (open_ended) {
            // The end of the last script is not stored: it runs at least to its note-off position.
            const std::size_t note_off = (word_at(image, offset) - address) & 0xFFFF;
            // Keeps the guess between the header size and the room before the music data. With the
            // script at 100 and data at 180, a note-off 30 bytes in gives 30, one at 5 gives 14,
            // and one at 200 gives 80.
            length = std::max(kScriptHeader, std::min(note_off, layout.data - offset));
        }
        // The limit is passed for the open-ended script alone. The length printed and used below
        // is the one decode_script returns, which needn't be the one passed in.
        const Decoded<DecodedScript> script =
            decode_script(image, offset, length, address,
                          open_ended ? std::optional<std::size_t>(layout.data) : std::nullopt);
        if (!script) {
            return Unexpected{script.error()};
        }
        std::string name;
        if (symbols != nullptr && i < symbols->instruments.size() &&
            !symbols->instruments[i].empty()) {
            name = " (" + symbols->instruments[i] + ")";
        }
        text += "\ninstrument " + std::to_string(i) + name + " at " + address_text(address) + ", " +
                std::to_string(script->length) + (open_ended ? " bytes or more\n" : " bytes\n");
        text += script_listing(image, offset, *script, address);
        decided_end = offset + script->length;
    }
    return text;
}

// The block starts the file shows (main blocks, call targets) or the symbols name,
// each with its mark line: name or address, size up to the next start, and use.
std::map<std::size_t, std::string> block_marks(const std::vector<uint8_t>& image,
                                               const Layout& layout,
                                               const std::vector<Event>& events,
                                               const MusicSymbols* symbols) {
    // Keyed by offset and so sorted, which lets the loop below find the next block start by
    // stepping one entry on.
    std::map<std::size_t, std::string> uses;
    for (std::size_t t = 0; t < kMaxTracks; ++t) {
        // Tracks may share a main block. The entry then collects them, as in "main block of track
        // 0, main block of track 2".
        std::string& use = uses[layout.mains[t]];
        use += (use.empty() ? "" : ", ") + ("main block of track " + std::to_string(t));
    }
    for (const Event& event : events) {
        if (event.call_target) {
            std::string& use = uses[*event.call_target];
            // A block may be called from many places; the search keeps "call target" from being
            // added again for each call.
            if (use.find("call target") == std::string::npos) {
                use += (use.empty() ? "" : ", ") + std::string("call target");
            }
        }
    }
    if (symbols != nullptr) {
        for (const auto& [address, label] : symbols->blocks) {
            const std::size_t offset = (address - layout.base) & 0xFFFF;
            // Labels before the music data would mark script bytes, so they are dropped. An offset
            // equal to the image size is kept, since an empty last block has its label there.
            if (offset >= layout.data && offset <= image.size()) {
                // emplace adds nothing if the start is already known, so a use found in the image
                // isn't overwritten by the empty one.
                uses.emplace(offset, "");
            }
        }
    }
    std::map<std::size_t, std::string> marks;
    for (auto start = uses.begin(); start != uses.end(); ++start) {
        const std::size_t offset = start->first;
        const auto address = static_cast<uint32_t>(layout.base + offset) & 0xFFFF;
        const auto next = std::next(start);
        std::size_t size = (next != uses.end() ? next->first : image.size()) - offset;
        std::string name = "at " + address_text(address);
        if (symbols != nullptr) {
            if (const auto label = symbols->blocks.find(address); label != symbols->blocks.end()) {
                name = label->second;
            }
            if (const auto known = symbols->block_sizes.find(address);
                known != symbols->block_sizes.end()) {
                // The size from the symbols replaces the distance to the next start, which would
                // come out too small when another start lies inside this block.
                size = static_cast<std::size_t>(known->second);
            }
        }
        marks[offset] = "; block " + name + ", " + std::to_string(size) + " bytes" +
                        (start->second.empty() ? "" : ": " + start->second);
    }
    return marks;
}

}  // namespace

// Tests the symbols in the order of their file and returns the first that disagrees. The offset of
// the error is a line number here, unlike the byte offsets of the decoding errors.
std::optional<DisassemblyError> symbols_mismatch(const std::vector<uint8_t>& image,
                                                 const MusicSymbols& symbols) {
    const auto failure = [](const Message& reason, std::size_t line,
                            std::initializer_list<std::string_view> values) {
        return DisassemblyError{message_text(reason, values), line};
    };
    if (const auto& sfx = symbols.sound_effects) {
        // An empty name stands for an equates file given in place of a symbols file; otherwise the
        // name is that of the sound effect symbol. Both are decided before the image is read.
        if (sfx->name.empty()) {
            return failure(dis_msg::equates_as_symbols, sfx->line, {});
        }
        return failure(dis_msg::sound_effect_symbol, sfx->line,
                       {sfx->name, std::to_string(sfx->line)});
    }
    // Read without the symbols on purpose: they are what is being tested, so they must not move
    // layout.data, which serves below as the upper limit for MUS_MusicData.
    const Decoded<Layout> read = read_layout(image, nullptr);
    if (!read) {
        return std::nullopt;
    }
    const Layout& layout = *read;
    // Wraps to 16 bits like the addresses in the file: base $F000 and offset $1200 give $0200, not
    // $10200.
    const auto address = [&](std::size_t offset) {
        return int64_t{static_cast<uint16_t>(layout.base + offset)};
    };
    // What the image says of each symbol bvxc writes from its header and tables.
    std::map<std::string, int64_t, std::less<>> expected = {
        {"MUS_Base", layout.base},
        {"MUS_Size", static_cast<int64_t>(image.size())},
        {"MUS_TrackPriorities", address(kTrackPriorities)},
        {"MUS_MainLo", address(kMainAddressesLow)},
        {"MUS_MainHi", address(kMainAddressesHigh)},
        {"MUS_InstrumentTableLo", word_at(image, kInstrumentTableLow)},
        {"MUS_InstrumentTableHi", word_at(image, kInstrumentTableHigh)},
        {"MUS_NumInstruments", static_cast<int64_t>(layout.instruments)},
    };
    for (std::size_t t = 0; t < kMaxTracks; ++t) {
        const std::string track = "MUS_Track" + std::to_string(t);
        expected[track] = address(layout.mains[t]);
        expected[track + "Priority"] = image[kTrackPriorities + t];
    }
    // Music data, and so every block, lies from the end of the last script's header to
    // the end of the image; it begins no later than the first main block.
    const std::size_t data_from = layout.scripts.back() + kScriptHeader;
    // The most bytes a block can have. The min keeps the unsigned subtraction from wrapping if the
    // last script's header would reach past the end of the image; the size is then 0.
    const auto data_size = static_cast<int64_t>(image.size() - std::min(data_from, image.size()));
    for (const MusicSymbols::Checked& symbol : symbols.checked) {
        const std::string line = std::to_string(symbol.line);
        const std::string value = std::to_string(symbol.value);
        // Symbols are looked up without their prefix, but the message shows the name with it, as
        // the user finds it in the file.
        const std::string written = symbols.prefix + symbol.name;
        if (const auto found = expected.find(symbol.name); found != expected.end()) {
            if (symbol.value != found->second) {
                return failure(dis_msg::symbol_disagrees, symbol.line,
                               {written, line, value, std::to_string(found->second)});
            }
            // A symbol with one exact value is settled here, so the range tests below see just the
            // names that depend on the source.
            continue;
        }
        const bool music_data = symbol.name == "MUS_MusicData";
        if (music_data || symbol.name.starts_with("BLK_")) {
            // Music data must have begun by the first main block, while a block label may stand as
            // far on as the end of the image.
            const std::size_t last = music_data ? layout.data : image.size();
            // Addresses wrap at $FFFF as the image does; its end may lie 64 KiB on.
            std::size_t offset = (static_cast<uint32_t>(symbol.value) - layout.base) & 0xFFFF;
            // With base $1000 and an image of 65536 bytes, a label at the very end has the value
            // $1000 again, so its offset comes out as 0. That is before the music data, and 0 +
            // 65536 still fits, so it is taken as 65536 and accepted.
            if (offset < data_from && offset + 0x10000 <= last) {
                offset += 0x10000;
            }
            // The value itself is tested too, because the mask above hides what lies outside 16
            // bits: -1 would pass for $FFFF. Both ends of the offset range are allowed.
            if (symbol.value < 0 || symbol.value > 0xFFFF || offset < data_from || offset > last) {
                return failure(dis_msg::symbol_outside, symbol.line,
                               {written, line, value, std::to_string(address(data_from)),
                                std::to_string(address(last))});
            }
        } else if (symbol.name.starts_with("BLKSIZE_") &&
                   (symbol.value < 0 || symbol.value > data_size)) {
            return failure(dis_msg::block_size_outside, symbol.line,
                           {written, line, value, std::to_string(data_size)});
        } else if (symbol.name.starts_with("INS_") &&
                   (symbol.value < 0 || symbol.value >= static_cast<int64_t>(layout.instruments))) {
            return failure(dis_msg::instrument_symbol_outside, symbol.line,
                           {written, line, value, std::to_string(layout.instruments)});
        }
    }
    // Names that fit none of the cases above are passed over, so a symbol this function doesn't
    // know is no mismatch.
    return std::nullopt;
}

// Builds the listing from top to bottom: summary and tracks, instruments, bytes of uncertain use,
// then events with their block marks. If scripts or events can't be decoded, the text so far is
// dropped and the error alone returned.
Decoded<std::string> disassemble_music(const std::vector<uint8_t>& image,
                                       const MusicSymbols* symbols) {
    const Decoded<Layout> read = read_layout(image, symbols);
    if (!read) {
        return Unexpected{read.error()};
    }
    const Layout& layout = *read;
    std::string text = "; music image for base address " + address_text(layout.base) + ", " +
                       std::to_string(image.size()) + " bytes, " +
                       std::to_string(layout.instruments) + " instruments\n";
    for (std::size_t t = 0; t < kMaxTracks; ++t) {
        const auto main = static_cast<uint32_t>(layout.base + layout.mains[t]) & 0xFFFF;
        std::string label;
        if (symbols != nullptr) {
            if (const auto found = symbols->blocks.find(main); found != symbols->blocks.end()) {
                label = " (" + found->second + ")";
            }
        }
        text += "; track " + std::to_string(t) + ": main block at " + address_text(main) + label +
                ", priority " + std::to_string(image[kTrackPriorities + t]) + "\n";
    }
    // Filled in by instruments_listing and read after that call has succeeded.
    std::size_t decided_end = 0;
    const Decoded<std::string> instruments =
        instruments_listing(image, layout, symbols, decided_end);
    if (!instruments) {
        return Unexpected{instruments.error()};
    }
    text += *instruments;
    text += "\n; music data\n";
    // When the last script's end is uncertain, the gap is shown as raw bytes instead of being
    // guessed at. A script decided up to 130 with music data from 180 leaves 50 bytes, in rows of
    // 16, 16, 16 and 2.
    if (decided_end < layout.data) {
        text += "; the last instrument script ends somewhere from " +
                address_text(layout.base + static_cast<uint32_t>(decided_end)) + " to " +
                address_text(layout.base + static_cast<uint32_t>(layout.data)) +
                ": these bytes belong to it or to the first music blocks\n" +
                raw_lines(image, decided_end, layout.data, layout.base);
    }
    // Starts at layout.data because an event is known to begin there. The bytes before it may be
    // script or music, and decoding from among them could fall out of step with the events.
    const Decoded<std::vector<Event>> events =
        MusicDecoder(image, layout.base, symbols).decode(layout.data);
    if (!events) {
        return Unexpected{events.error()};
    }
    // Not const, because each mark is erased once it is printed; what remains after the loop are
    // the starts that no event begins at.
    std::map<std::size_t, std::string> marks = block_marks(image, layout, *events, symbols);
    for (const Event& event : *events) {
        if (const auto mark = marks.find(event.offset); mark != marks.end()) {
            text += mark->second + "\n";
            marks.erase(mark);
        }
        std::string bytes = bytes_text(image.data() + event.offset, event.size);
        // Pads the bytes to 20 columns so that the event texts line up. The max keeps a longer run
        // of bytes from being cut, as resize would otherwise do.
        bytes.resize(std::max<std::size_t>(bytes.size(), 20), ' ');
        text += "  " + address_text(layout.base + static_cast<uint32_t>(event.offset)) + "  " +
                bytes + "  " + event.text + "\n";
    }
    // Starts left over are listed at the end, in order of offset, so that no label or call target
    // vanishes from the listing. One equal to the image size is an empty last block; others point
    // into the middle of an event or outside those shown.
    for (const auto& [offset, mark] : marks) {
        text += mark + (offset == image.size() ? "; at the end of the music data\n"
                                               : "; not at an event shown above\n");
    }
    return text;
}
