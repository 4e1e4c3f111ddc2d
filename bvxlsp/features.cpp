/*
 * Answers the editor's questions about a place in a song from a SongView that it only reads. Most
 * answers begin with the word under the cursor, which is matched to an entry of the source's
 * scanned names; the entry's use and the kind of its source then tell instruments from blocks.
 * Definitions and references search the names of all the song's sources, while sizes, ticks and
 * listed bytes come from the checked song. A name that the checked song doesn't hold still gets an
 * answer, with its size marked as unknown or left empty.
 */
#include "bvxlsp/features.h"

#include <cstdio>

#include "bvxlsp/messages.h"
#include "instruments/instrument_commands.h"
#include "music/notes.h"
#include "music/timeline.h"
#include "music/track_commands.h"
#include "text/operand.h"
#include "text/token_cursor.h"

namespace {

// Six significant digits without trailing zeros: 440.0 gives "440" and 261.6256 gives "261.626".
// The longest such text, with sign and exponent, stays well under 32 characters.
std::string number_text(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

// The name at the place and the source's entry for it, or none.
const NameAt* name_at(const SongSource& source, int64_t line, std::size_t byte) {
    // The match is on the word's start, so every byte that word_at counts to the word finds the
    // same entry. The pointer returned leads into `source.scan.names` and lasts only as long as
    // that list is unchanged.
    const std::optional<WordAt> word = word_at(source.line(line), byte);
    if (!word) {
        return nullptr;
    }
    for (const NameAt& name : source.scan.names) {
        if (name.line == line && name.column == word->start) {
            return &name;
        }
    }
    return nullptr;
}

// Whether the name stands for an instrument (else for a block label).
bool names_instrument(const SongSource& source, const NameAt& name) {
    // A definition carries no kind of its own: in a track source it is a block, in any other
    // source an instrument. Every other use except `instrument` counts as a label.
    return name.use == NameUse::instrument ||
           (name.use == NameUse::definition && source.kind != SourceKind::track);
}

// The end is one past the name: "lead" at column 4 gives 4 to 8.
SourceRange range_of(const SongSource& source, const NameAt& name) {
    return {source.path, name.line, name.column, name.column + name.name.size()};
}

// Every place in the song that names what `name` in `source` names, definitions first.
std::vector<SourceRange> places_of(const SongView& song, const SongSource& source,
                                   const NameAt& name, bool with_uses) {
    // A block and an instrument may share a name, so an entry has to agree in kind as well as in
    // spelling.
    const bool instrument = names_instrument(source, name);
    std::vector<SourceRange> definitions;
    std::vector<SourceRange> uses;
    for (const SongSource& other : song.sources) {
        for (const NameAt& entry : other.scan.names) {
            if (entry.name != name.name || names_instrument(other, entry) != instrument) {
                continue;
            }
            (entry.use == NameUse::definition ? definitions : uses)
                .push_back(range_of(other, entry));
        }
    }
    // The two lists are kept apart until here because a use may stand in an earlier source than
    // its definition.
    if (with_uses) {
        definitions.insert(definitions.end(), uses.begin(), uses.end());
    }
    return definitions;
}

// The line that defines the instrument or block `name`, and its source.
std::pair<const SongSource*, const NameAt*> definition_of(const SongView& song,
                                                          const std::string& name,
                                                          bool instrument) {
    // With several definitions of one name, the first in source order wins. Both pointers are null
    // together when there is none, so callers need to test only one.
    for (const SongSource& source : song.sources) {
        for (const NameAt& entry : source.scan.names) {
            if (entry.use == NameUse::definition && entry.name == name &&
                (source.kind != SourceKind::track) == instrument) {
                return {&source, &entry};
            }
        }
    }
    return {nullptr, nullptr};
}

// Gives the name's line without blanks at either end. On a line of blanks alone, find_last_not_of
// returns npos, and npos + 1 wraps to 0, which gives an empty string.
std::string first_line(const SongSource& source, const NameAt& name) {
    std::string_view line = source.line(name.line);
    const std::size_t first = line.find_first_not_of(" \t");
    line.remove_prefix(first == std::string_view::npos ? line.size() : first);
    return std::string(line.substr(0, line.find_last_not_of(" \t") + 1));
}

// The instrument the track plays at `line` of `source`: the last `using` before it in
// the song's track sources, which the current instrument runs on through, else the first.
const Instrument* instrument_at(const SongView& song, const SongSource& source, int64_t line) {
    const InstrumentTable& table = song.checked.instruments;
    // Before any `using` the table's first instrument plays; with an empty table the result stays
    // null, which note_hover handles.
    const Instrument* current = table.instrument_count() > 0 ? &table.instruments()[0] : nullptr;
    for (const SongSource& track : song.sources) {
        if (track.kind != SourceKind::track) {
            continue;
        }
        for (const NameAt& entry : track.scan.names) {
            // Stopping here relies on the entries being in line order. A `using` on `line` itself
            // doesn't count yet.
            if (&track == &source && entry.line >= line) {
                break;
            }
            if (entry.use == NameUse::instrument) {
                // A name the table doesn't know leaves the earlier instrument playing.
                if (const Instrument* found = table.find_instrument_record(entry.name)) {
                    current = found;
                }
            }
        }
        if (&track == &source) {
            break;
        }
    }
    return current;
}

// Whether `line` of `source` lies inside a definition's or block's braces.
bool inside_braces(const SongSource& source, int64_t line) {
    bool inside = false;
    for (int64_t number = 1; number < line; ++number) {
        const std::vector<WordAt> words = line_words(source.line(number));
        if (!words.empty() && (is_single(words[0].text, '{') || is_single(words[0].text, '}'))) {
            inside = is_single(words[0].text, '{');
        }
    }
    return inside;
}

std::string size_text(std::size_t bytes) {
    return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

// The ticks one pass through block `block` takes as the driver plays it, where the song
// built and the pass ends at the block's `return`, its `end` or its last byte.
std::optional<uint64_t> pass_ticks(const SongView& song, std::size_t block) {
    const std::string& image = song.checked.image;
    const BlockLists& lists = song.checked.lists;
    // The music is taken to be the tail of the image, so a shorter image would make the
    // subtraction for `music_from` wrap round.
    if (image.size() < lists.music_data().size()) {
        return std::nullopt;
    }
    const MusicImage walked{std::span(reinterpret_cast<const uint8_t*>(image.data()), image.size()),
                            song.checked.song.invocation.base_address,
                            image.size() - lists.music_data().size()};
    // Block offsets count from the start of the music, not of the image: in an image of 3000 bytes
    // with 1000 of music, a block at offset 40 starts at 2040.
    const auto start = walked.music_from + static_cast<std::size_t>(lists.block_offset(block));
    const Walk walk =
        block_pass(walked, start, start + lists.block_bytes(block).size(), WalkLimits{});
    // A walk that stopped for any other reason hasn't covered a whole pass, so its ticks would
    // mislead.
    if (walk.end != WalkEnd::block_end && walk.end != WalkEnd::end) {
        return std::nullopt;
    }
    return walk.ticks;
}

// The text of a hover on an instrument's or a block's name.
std::string name_hover(const SongView& song, const NameAt& name, bool instrument) {
    const auto [source, definition] = definition_of(song, name.name, instrument);
    // A name without a definition in the song's sources stands in for its own line.
    const std::string line = definition != nullptr ? first_line(*source, *definition) : name.name;
    if (instrument) {
        const Instrument* record = song.checked.instruments.find_instrument_record(name.name);
        return message_text(
            lsp_msg::hover_instrument,
            {name.name,
             record != nullptr ? std::to_string(record->script.size()) : std::string("?"), line});
    }
    // The size comes from the block lists, not from the definition found above, so either may be
    // there without the other; a missing size shows as "?".
    const BlockLists& lists = song.checked.lists;
    const std::optional<std::size_t> block = lists.find_block(name.name);
    std::string text = message_text(
        lsp_msg::hover_block,
        {name.name, block ? std::to_string(lists.block_bytes(*block).size()) : std::string("?"),
         line});
    if (block) {
        // The ticks make a second line only when pass_ticks has a count. They are shown as they
        // are and divided by the tick rate: 96 ticks at a rate of 48 give "2".
        if (const std::optional<uint64_t> ticks = pass_ticks(song, *block)) {
            const double rate = song.checked.song.tick_rate;
            text += "  \n" + message_text(lsp_msg::hover_block_ticks,
                                          {std::to_string(*ticks),
                                           number_text(static_cast<double>(*ticks) / rate)});
        }
    }
    return text;
}

// The text of a hover on a note: its frequency and timer setting at the instrument's
// tuning, and its duration.
std::string note_hover(const SongView& song, const SongSource& source, int64_t line,
                       const std::vector<WordAt>& words, double frequency) {
    // The timer setting depends on the tuning, so the same note can show another setting after a
    // different `using`. Without any instrument the default tuning serves.
    const Instrument* instrument = instrument_at(song, source, line);
    const double tuning = instrument != nullptr ? instrument->tuning : kDefaultTuning;
    std::string text = message_text(
        lsp_msg::hover_note,
        {number_text(frequency), number_text(tuning),
         instrument != nullptr ? "`" + instrument->name + "`" : std::string("no instrument"),
         std::to_string(timer_setting(frequency, tuning))});
    // The second word is taken as the duration; when it is missing or is no operand, the hover
    // ends with the frequency.
    if (words.size() > 1) {
        if (const std::optional<Operand> duration = parse_operand(words[1].text)) {
            const double rate = song.checked.song.tick_rate;
            text +=
                "  \n" + message_text(lsp_msg::hover_duration,
                                      {std::to_string(duration->word()),
                                       number_text(duration->word() / rate), number_text(rate)});
        }
    }
    return text;
}

}  // namespace

std::optional<Hover> hover(const SongView& song, const SongSource& source, int64_t line,
                           std::size_t byte) {
    const std::string_view text = source.line(line);
    const std::optional<WordAt> word = word_at(text, byte);
    if (!word) {
        return std::nullopt;
    }
    Hover answer;
    // The range covers the whole word under the cursor, even when the text comes from its
    // statement.
    answer.range = {source.path, line, word->start, word->start + word->text.size()};
    // Names go first, so a word the scan recorded as a name isn't read as a note even if it is
    // spelled like one.
    if (const NameAt* name = name_at(source, line, byte)) {
        answer.text = name_hover(song, *name, names_instrument(source, *name));
    } else {
        const std::vector<WordAt> words = line_words(text);
        // Only the first word of a track line can be a note. `words.front()` relies on line_words
        // finding a word wherever word_at does.
        if (source.kind == SourceKind::track && word->start == words.front().start) {
            if (const std::optional<double> frequency = note_frequency(word->text)) {
                answer.text = note_hover(song, source, line, words, *frequency);
            }
        }
    }
    // The listing is keyed by source path and piece, so the line has to be turned into its piece
    // first. A listed line answers on any of its words, whether or not they are names or notes.
    const auto listed =
        song.checked.listed.find(std::pair(source.path, source.piece_of_line(line)));
    if (listed != song.checked.listed.end()) {
        const std::string shown =
            listed->second.bytes.empty()
                ? message_text(lsp_msg::hover_no_bytes, {listed->second.address})
                : message_text(lsp_msg::hover_statement,
                               {listed->second.address, listed->second.bytes});
        // Address and bytes come before the name or note text; the two spaces before the newline
        // are a Markdown line break.
        answer.text = answer.text.empty() ? shown : shown + "  \n" + answer.text;
    }
    if (answer.text.empty()) {
        return std::nullopt;
    }
    return answer;
}

std::vector<SourceRange> definition(const SongView& song, const SongSource& source, int64_t line,
                                    std::size_t byte) {
    const NameAt* name = name_at(source, line, byte);
    if (name == nullptr) {
        return {};
    }
    // On a definition this leads to the first definition of that name, which is the place itself
    // unless the name is defined more than once.
    const auto [where, definition] =
        definition_of(song, name->name, names_instrument(source, *name));
    if (definition == nullptr) {
        return {};
    }
    return {range_of(*where, *definition)};
}

std::vector<SourceRange> references(const SongView& song, const SongSource& source, int64_t line,
                                    std::size_t byte, bool with_definition) {
    const NameAt* name = name_at(source, line, byte);
    if (name == nullptr) {
        return {};
    }
    std::vector<SourceRange> places = places_of(song, source, *name, true);
    // places_of can leave out uses but not definitions, and a SourceRange doesn't say which it is,
    // so each place is looked up again by its start to find its use.
    if (!with_definition) {
        std::erase_if(places, [&](const SourceRange& place) {
            const SongSource* in = song.find(place.path);
            const NameAt* entry = in != nullptr ? name_at(*in, place.line, place.start) : nullptr;
            return entry != nullptr && entry->use == NameUse::definition;
        });
    }
    return places;
}

std::vector<Completion> completion(const SongView& song, const SongSource& source, int64_t line,
                                   std::size_t byte) {
    const std::string_view text = source.line(line);
    // Words after the cursor are cut off, so completing in the middle of a line depends only on
    // what stands before it.
    const std::vector<WordAt> before = line_words(text.substr(0, std::min(byte, text.size())));
    // The words before the one being typed: a word that ends at the cursor is that one.
    std::size_t done = before.size();
    // `done` counts the finished words. In "using le" with the cursor at byte 8, "le" ends there
    // and `done` is 1; in "using " at byte 6, "using" ends at 5 and `done` is 1 as well; in "us"
    // at byte 2 it is 0.
    if (done > 0 && before.back().start + before.back().text.size() == byte) {
        --done;
    }
    std::vector<Completion> items;
    const bool inside = inside_braces(source, line);
    if (source.kind != SourceKind::track) {
        // Outside track sources only the first word is completed, with the instrument commands,
        // inside braces or not.
        if (done == 0) {
            for (const auto& command : instrument_commands) {
                items.push_back({std::string(command.long_name), CompletionKind::command,
                                 std::string(command.takes)});
            }
        }
        return items;
    }
    if (!inside) {
        return items;
    }
    // A track line may begin with a command or a note, so both tables are offered. Nothing is
    // filtered by the letters already typed.
    if (done == 0) {
        for (const auto& command : track_commands) {
            items.push_back({std::string(command.long_name), CompletionKind::command,
                             std::string(command.takes)});
        }
        for (const NoteName& note : note_table) {
            items.push_back({std::string(note.name), CompletionKind::note,
                             "note: then its octave and a duration"});
        }
        return items;
    }
    // Of the later words, only the one straight after `using` or `call`, or their short forms, has
    // names to offer.
    if (done != 1) {
        return items;
    }
    const std::string_view first = before.front().text;
    const bool using_line = first == "using" || first == "u";
    const bool call_line = first == "call" || first == "c";
    if (!using_line && !call_line) {
        return items;
    }
    for (const SongSource& other : song.sources) {
        // `using` takes names from the sources that are not tracks, `call` from the track sources.
        // It is the rule of names_instrument applied to a whole source, since only definitions are
        // offered.
        if ((other.kind != SourceKind::track) != using_line) {
            continue;
        }
        for (const NameAt& entry : other.scan.names) {
            if (entry.use == NameUse::definition) {
                items.push_back({entry.name,
                                 using_line ? CompletionKind::instrument : CompletionKind::label,
                                 first_line(other, entry)});
            }
        }
    }
    return items;
}

std::vector<Symbol> symbols(const SongView& song, const SongSource& source) {
    std::vector<Symbol> found;
    for (const NameAt& entry : source.scan.names) {
        if (entry.use != NameUse::definition) {
            continue;
        }
        // The last line is raised to at least the name's own line, so that a symbol never ends
        // before it starts.
        Symbol symbol{entry.name,
                      {},
                      source.kind == SourceKind::track,
                      entry.line,
                      std::max(entry.last_line, entry.line),
                      entry.column,
                      entry.column + entry.name.size()};
        if (symbol.is_block) {
            // `detail` stays empty when the checked song doesn't hold the block or instrument; the
            // symbol is listed all the same.
            const std::optional<std::size_t> block = song.checked.lists.find_block(entry.name);
            if (block) {
                symbol.detail = size_text(song.checked.lists.block_bytes(*block).size());
            }
        } else if (const Instrument* instrument =
                       song.checked.instruments.find_instrument_record(entry.name)) {
            symbol.detail = size_text(instrument->script.size());
        }
        found.push_back(std::move(symbol));
    }
    return found;
}
