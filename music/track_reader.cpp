#include <optional>
#include <string>

#include "music/music.h"
#include "music/notes.h"
#include "music/track_commands.h"
#include "report/messages.h"
#include "text/line_reader.h"
#include "text/number_scan.h"
#include "text/reading_column.h"
#include "text/reading_warnings.h"
#include "text/token_cursor.h"

namespace {

enum class TrackReaderState { outside, awaiting_brace, body };

// The reading of one track source into blocks. Made twice: where the reporter keeps
// going (`kGoingOn`), each line is handled by handle_going_on, the reading goes on after
// a failure, and at the end a block left open is named where it began and its label
// defined; the standard form's reader has none of that to pay for, line by line.
template <bool kGoingOn>
class TrackReader {
  public:
    TrackReader(Reporter& reporter, const InstrumentTable& instruments, MusicLists& lists,
                TrackState& state, LineRecord* record)
        : context_{reporter, cursor_, instruments, lists, state, record},
          state_(state),
          reporter_(reporter) {}

    bool read_all(SourceFile& source) {
        const ReadingPlace place(reporter_, source.name(), state_.line_number, &columns_);
        LineReader lines(source, reporter_);
        LineRecord* record = context_.record;
        const uint32_t source_index = record != nullptr ? record->add_source(source.name()) : 0;
        if constexpr (kGoingOn) {
            return read_going_on(lines, source_index);
        }
        std::string_view piece;
        for (;;) {
            ++state_.line_number;
            if (!lines.read_line(piece)) {
                // A message at the end names the line after the last, and no word of it.
                context_.cursor.set_line({});
                if (!read_to_end(lines.stop())) {
                    return false;
                }
                break;
            }
            if (lines.cut()) {
                columns_.piece_cut(piece.size(), reporter_);
            }
            context_.cursor.set_line(piece);
            const int64_t offset_before = context_.lists.offset_after(open_);
            const std::optional<std::string_view> first = context_.cursor.next_token();
            if (first && first->front() != ';' && !handle_line(*first)) {
                report_failure();
                return false;
            }
            if (record != nullptr) {
                record_line(*record, source_index, piece, offset_before);
            }
        }
        if (reader_state_ != TrackReaderState::outside) {
            reporter_.report(msg::unexpected_end_of_block);
            return false;
        }
        return true;
    }

  private:
    // The loop of read_all where the reporter keeps going.
    bool read_going_on(LineReader& lines, uint32_t source_index) {
        LineRecord* record = context_.record;
        std::string_view piece;
        for (;;) {
            ++state_.line_number;
            if (!lines.read_line(piece)) {
                context_.cursor.set_line({});
                if (!read_to_end(lines.stop())) {
                    return false;
                }
                break;
            }
            if (lines.cut()) {
                columns_.piece_cut(piece.size(), reporter_);
            }
            context_.cursor.set_line(piece);
            const int64_t offset_before = context_.lists.offset_after(open_);
            const std::optional<std::string_view> first = context_.cursor.next_token();
            if (first && first->front() != ';' && !handle_going_on(*first, piece)) {
                return false;
            }
            // A failed source writes nothing: its lines need no record.
            if (record != nullptr && !failed_) {
                record_line(*record, source_index, piece, offset_before);
            }
        }
        if (held_ && !resolve_held({})) {
            return false;
        }
        if (reader_state_ != TrackReaderState::outside) {
            reporter_.report(msg::unexpected_end_of_block);
            reporter_.note_at(opening_place(), msg::block_opened_here, {open_.label});
            close_failed_block();
            return false;
        }
        return !failed_;
    }

    // Whether reading stopped at the end of the source. A source over the bound fails
    // with its message alone; one that can't be read to its end fails like a line that
    // could not be handled, and a NUL byte as garbage on its line.
    bool read_to_end(LineReader::Stop stop) {
        switch (stop) {
            case LineReader::Stop::end_of_file:
                return true;
            case LineReader::Stop::too_large:
                return false;
            case LineReader::Stop::nul:
                reporter_.report(msg::garbage_on_line);
                [[fallthrough]];
            case LineReader::Stop::unreadable:
                report_failure();
                return false;
        }
        return false;
    }

    // Records the line just handled, with the music bytes it appended, and which calls
    // and blocks it made.
    void record_line(LineRecord& record, uint32_t source_index, std::string_view piece,
                     int64_t offset_before) {
        const auto index = static_cast<uint32_t>(record.lines.size());
        record.add_line(source_index, state_.line_number, piece, std::nullopt, offset_before,
                        context_.lists.offset_after(open_));
        while (record.call_lines.size() < context_.lists.calls().size()) {
            record.call_lines.push_back(index);
        }
        while (record.block_sources.size() < context_.lists.block_count()) {
            record.block_sources.push_back(source_index);
            record.block_is_main.push_back(open_is_main_);
        }
    }

    bool handle_line(std::string_view first) {
        switch (reader_state_) {
            case TrackReaderState::outside:
                return open_block(first);
            case TrackReaderState::awaiting_brace:
                if (!is_single(first, '{')) {
                    return fail(msg::expecting_brace);
                }
                reader_state_ = TrackReaderState::body;
                return check_end();
            case TrackReaderState::body:
                return handle_statement(first);
        }
        return false;
    }

    // A label line, with an optional decimal priority that makes the block the track's main one.
    bool open_block(std::string_view label) {
        // Kept only for the warnings about the song.
        const int64_t label_column = reporter_.warns_at_all() ? reporter_.column() : 0;
        open_is_main_ = false;
        if (const std::optional<std::string_view> second = context_.cursor.next_token()) {
            const std::optional<IntegerField> priority = scan_decimal(*second);
            if (priority && !set_main_block(priority->value)) {
                return false;
            }
            if (!priority) {
                reporter_.report(msg::label_token_passed_over, {*second, label});
            } else {
                warn_ignored_characters(reporter_, *second, priority->next);
            }
        }
        if (!check_end()) {
            return false;
        }
        if (context_.lists.find_block(label)) {
            reporter_.report_line(msg::block_already_defined, {label});
            return false;
        }
        open_.label.assign(label);
        open_.bytes.clear();
        open_.line = state_.line_number;
        open_.track = static_cast<uint32_t>(state_.track_index);
        reader_state_ = TrackReaderState::awaiting_brace;
        state_.instrument_sent = false;
        state_.last_was_note = false;
        state_.open_facts = BlockFacts{state_.line_number, label_column,
                                       static_cast<uint32_t>(state_.track_index), open_is_main_};
        state_.open_loops.clear();
        return true;
    }

    bool set_main_block(int32_t priority) {
        if (priority < 0 || priority > 255) {
            return fail(msg::operand_out_of_range);
        }
        if (!context_.lists.set_main_block(static_cast<std::size_t>(state_.track_index),
                                           priority)) {
            return fail(msg::second_main_block);
        }
        open_is_main_ = true;
        return true;
    }

    bool handle_statement(std::string_view first) {
        bool done = true;
        if (const auto* command = track_commands.find(first)) {
            done = command->handler(context_, open_);
        } else if (is_single(first, '}')) {
            std::optional<BlockFacts> facts;
            if (reporter_.warns_at_all()) {
                facts = close_facts();
            }
            context_.lists.add_block(open_, facts);
            reader_state_ = TrackReaderState::outside;
        } else {
            done = compile_note(context_, first, open_);
        }
        return done && check_end();
    }

    bool check_end() { return context_.cursor.check_line_end() || fail(msg::garbage_on_line); }

    // The warnings a block can tell of itself as it closes; gives what it leaves for the
    // warnings about the whole song.
    BlockFacts close_facts() {
        const BlockFacts& facts = state_.open_facts;
        const auto at_label = [this, &facts] {
            SourcePlace place = reporter_.place();
            place.line = facts.line;
            place.column = facts.column;
            return place;
        };
        for (const SourcePlace& loop : state_.open_loops) {
            reporter_.report_at(loop, msg::loop_without_endloop, {open_.label});
        }
        state_.open_loops.clear();
        if (facts.is_main && !facts.has_end) {
            reporter_.report_at(at_label(), msg::main_without_end, {open_.label});
        }
        return facts;
    }

    bool fail(const Message& message) {
        reporter_.report(message);
        return false;
    }

    // Where the reporter keeps going: a line as handle_line takes it, except that after a
    // failure the rest of the block is passed over to its `}`, and that a line whose
    // meaning the next one decides is held until that one is read. False when the
    // reporter's limit ends the reading.
    bool handle_going_on(std::string_view first, std::string_view piece) {
        if (held_) {
            if (!resolve_held(first)) {
                return false;
            }
            context_.cursor.set_line(piece);
            (void)context_.cursor.next_token();
        }
        if (reads_as_next_label(first)) {
            held_text_.assign(piece);
            held_line_ = state_.line_number;
            held_ = true;
            return true;
        }
        if (skipping_) {
            if (is_single(first, '}')) {
                close_failed_block();
            }
            return true;
        }
        const bool was_outside = reader_state_ == TrackReaderState::outside;
        if (handle_line(first)) {
            return true;
        }
        if (was_outside) {
            open_failed_block(first);
        }
        return go_on_after_failure();
    }

    // After a failure, while the reporter goes on: the rest of a block is passed over,
    // up to its `}`.
    bool go_on_after_failure() {
        report_failure();
        failed_ = true;
        skipping_ = reader_state_ != TrackReaderState::outside;
        return reporter_.go_on();
    }

    // A label line that failed opens its block all the same: its label is defined, and
    // its lines are passed over as those of a failed block.
    void open_failed_block(std::string_view label) {
        if (reader_state_ != TrackReaderState::outside) {
            return;
        }
        open_.label.clear();
        if (!context_.lists.has_block(label)) {
            open_.label.assign(label);
        }
        open_.bytes.clear();
        open_.line = state_.line_number;
        open_.track = static_cast<uint32_t>(state_.track_index);
        reader_state_ = TrackReaderState::awaiting_brace;
    }

    // The `}` that ends a failed block: its label is defined, so that no `call` of it
    // fails too.
    void close_failed_block() {
        if (!open_.label.empty() && !context_.lists.has_block(open_.label)) {
            std::optional<BlockFacts> facts;
            if (reporter_.warns_at_all()) {
                facts = state_.open_facts;
            }
            context_.lists.add_block(open_, facts);
        }
        open_.label.clear();
        open_.bytes.clear();
        state_.open_loops.clear();
        reader_state_ = TrackReaderState::outside;
        skipping_ = false;
    }

    // Whether the line, whose first token is `first`, is one whose meaning the next line
    // decides: a `}` outside a block (a stray one, unless a `{` follows), or, in a block
    // (or one passed over), a word that is no command and no note, written as a label
    // line is (a `}` is probably missing before it, if a `{` follows).
    bool reads_as_next_label(std::string_view first) const {
        TokenCursor rest = context_.cursor;
        if (reader_state_ == TrackReaderState::outside && !skipping_) {
            const std::optional<std::string_view> more = rest.next_token();
            return is_single(first, '}') && (!more || more->front() == ';');
        }
        if ((reader_state_ != TrackReaderState::body && !skipping_) || is_single(first, '{') ||
            is_single(first, '}') || names_command(track_commands, first) ||
            note_frequency(first)) {
            return false;
        }
        const std::optional<std::string_view> second = rest.next_token();
        if (!second || second->front() == ';') {
            return true;
        }
        const std::optional<std::string_view> third = rest.next_token();
        return scan_decimal(*second) && (!third || third->front() == ';');
    }

    // Decides the held line by the first token of the line after it (none at the end of
    // the source); false when the reporter's limit ends the reading.
    bool resolve_held(std::optional<std::string_view> next) {
        held_ = false;
        const int64_t line_now = state_.line_number;
        state_.line_number = held_line_;
        context_.cursor.set_line(held_text_);
        const std::string_view first = *context_.cursor.next_token();
        const bool opens = next && is_single(*next, '{');
        bool going_on = true;
        if (reader_state_ == TrackReaderState::outside && !skipping_) {
            // A block follows a `}` that labels it; anything else finds it stray.
            if (opens) {
                going_on = open_block_or_fail(first);
            } else {
                reporter_.report(msg::stray_brace);
                going_on = go_on_after_failure();
            }
        } else if (opens) {
            reporter_.report(msg::missing_brace, {first, "block"});
            reporter_.note_at(opening_place(), msg::block_opened_here, {open_.label});
            close_failed_block();
            going_on = go_on_after_failure() && open_block_or_fail(first);
        } else if (!skipping_) {
            going_on = handle_line(first) || go_on_after_failure();
        }
        state_.line_number = line_now;
        return going_on;
    }

    // Opens the block of the label line under the cursor, or fails it as such; false
    // when the reporter's limit ends the reading.
    bool open_block_or_fail(std::string_view label) {
        if (handle_line(label)) {
            return true;
        }
        open_failed_block(label);
        return go_on_after_failure();
    }

    SourcePlace opening_place() const { return {reporter_.place().file, open_.line}; }

    void report_failure() {
        reporter_.report(msg::invalid_syntax);
        if (reader_state_ != TrackReaderState::outside) {
            reporter_.report(msg::unexpected_end_of_block);
        }
    }

    TokenCursor cursor_;    // over the line being read
    MusicContext context_;  // what the commands and notes work with, this cursor included
    TrackState& state_;
    Reporter& reporter_;
    TrackReaderState reader_state_ = TrackReaderState::outside;
    MusicBlock open_;
    bool open_is_main_ = false;  // the open block is the track's main block
    // While the reporter keeps going: a failure was reported, the rest of a failed
    // block is being passed over, and the line held until the next one decides it.
    bool failed_ = false;
    bool skipping_ = false;
    bool held_ = false;
    std::string held_text_;
    int64_t held_line_ = 0;
    ReadingColumn columns_{cursor_, state_.line_number};  // the column messages name
};

// The reader that goes on after an error, out of line: most runs read in the standard
// form, whose reader is inlined where it is used, and must not lose that to this one.
[[gnu::cold, gnu::noinline]] bool read_going_on(SourceFile& source, Reporter& reporter,
                                                const InstrumentTable& instruments,
                                                MusicLists& lists, TrackState& state,
                                                LineRecord* record) {
    return TrackReader<true>(reporter, instruments, lists, state, record).read_all(source);
}

}  // namespace

bool TrackSources::compile_next(SourceFile& source) {
    TrackState state;
    state.track_index = next_track_++;
    state.current_instrument_index = current_instrument_index_;
    bool result =
        reporter_.keeps_going()
            ? read_going_on(source, reporter_, instruments_, lists_, state, record_)
            : TrackReader<false>(reporter_, instruments_, lists_, state, record_).read_all(source);
    current_instrument_index_ = state.current_instrument_index;
    if (!source.close()) {
        reporter_.report(msg::cannot_close_track_source);
        result = false;
    }
    return result;
}
