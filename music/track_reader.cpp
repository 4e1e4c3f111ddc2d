#include <optional>
#include <string>

#include "music/music.h"
#include "music/notes.h"
#include "music/track_commands.h"
#include "music/track_errors.h"
#include "report/messages.h"
#include "text/held_lines.h"
#include "text/line_reader.h"
#include "text/number_scan.h"
#include "text/operand_errors.h"
#include "text/reading_column.h"
#include "text/reading_warnings.h"
#include "text/token_cursor.h"

namespace {

enum class TrackReaderState { outside, awaiting_brace, body };

// The reading of one track source into blocks. Where the reporter keeps going, the
// same loop goes on after a failure: a cold step before each line decides whether it is
// handled, passed over or held, and lines read again come back through the loop, so
// that the standard form's reading stays as it was.
class TrackReader {
  public:
    TrackReader(Reporter& reporter, const InstrumentTable& instruments, MusicLists& lists,
                TrackState& state, LineRecord* record)
        : context_{reporter, cursor_, instruments, lists, state, record},
          state_(state),
          reporter_(reporter),
          going_on_(reporter.keeps_going()) {}

    bool read_all(SourceFile& source) {
        const ReadingPlace place(reporter_, source.name(), state_.line_number, &columns_);
        LineReader lines(source, reporter_);
        std::string_view piece;
        LineRecord* record = context_.record;
        const uint32_t source_index = record != nullptr ? record->add_source(source.name()) : 0;
        const std::size_t blocks_before = context_.lists.block_count();
        for (;;) {
            ++state_.line_number;
            if (again_.waiting()) [[unlikely]] {
                piece = again_.next(state_.line_number, reading_held_);
            } else if (!lines.read_line(piece)) {
                // A message at the end names the line after the last, and no word of it.
                context_.cursor.set_line({});
                if (!read_to_end(lines.stop())) {
                    return false;
                }
                if (going_on_) [[unlikely]] {
                    if (!reach_end()) {
                        return false;
                    }
                    if (again_.waiting()) {
                        continue;
                    }
                }
                break;
            } else if (lines.cut()) {
                columns_.piece_cut(piece.size(), reporter_);
            }
            context_.cursor.set_line(piece);
            const int64_t offset_before = context_.lists.offset_after(open_);
            const std::optional<std::string_view> first = context_.cursor.next_token();
            if (first && first->front() != ';') {
                if (going_on_ && step_before(*first, piece) != LineStep::handle) [[unlikely]] {
                    if (stopped_) {
                        return false;
                    }
                    continue;
                }
                if (!handle_line(*first)) [[unlikely]] {
                    report_failure(*first);
                    if (!going_on_ || !go_on_after_failure(*first)) {
                        return false;
                    }
                    continue;
                }
            }
            if (record != nullptr) {
                record_line(*record, source_index, piece, offset_before);
            }
        }
        if (reader_state_ != TrackReaderState::outside) {
            reporter_.report(msg::unexpected_end_of_block, {open_.label});
            if (going_on_) {
                reporter_.note_at({reporter_.place().file, open_.line, open_column_},
                                  msg::block_opened_here, {open_.label});
                close_failed_block();
            }
            return false;
        }
        if (!failed_ && context_.lists.block_count() == blocks_before &&
            reporter_.warns(Warning::empty)) {
            reporter_.report(msg::track_without_block);
        }
        return !failed_;
    }

  private:
    // Where the reporter keeps going, what becomes of the line whose first token is
    // `first` before it is handled: after a failure the rest of its block is passed
    // over to its `}`, a line whose meaning the next one decides is held, and the held
    // line is decided by this one: a stray `}`, a `}` probably missing before a label,
    // or a line to be read again, before this one.
    [[gnu::cold, gnu::noinline]] LineStep step_before(std::string_view first,
                                                      std::string_view piece) {
        if (reading_held_) {
            reading_held_ = false;
            was_outside_ = reader_state_ == TrackReaderState::outside;
            return LineStep::handle;
        }
        if (again_.holding()) {
            const bool opens = is_single(first, '{');
            if (reader_state_ == TrackReaderState::outside && !skipping_ && !opens) {
                again_.drop();
                report_held(msg::stray_brace, {});
                if (!go_on_after_failure({})) {
                    return LineStep::pass;
                }
            } else if (opens && (reader_state_ != TrackReaderState::outside || skipping_)) {
                const std::string label(held_first());
                report_held(msg::missing_brace, {label, "block"});
                reporter_.note_at({reporter_.place().file, open_.line, open_column_},
                                  msg::block_opened_here, {open_.label});
                close_failed_block();
                failed_ = true;
                if (!reporter_.go_on()) {
                    stopped_ = true;
                    return LineStep::pass;
                }
                again_.read_held_again(piece, state_.line_number);
                return LineStep::read_held_again;
            } else if (!skipping_) {
                again_.read_held_again(piece, state_.line_number);
                return LineStep::read_held_again;
            } else {
                again_.drop();
            }
        }
        if (reads_as_next_label(first)) {
            again_.hold(piece, state_.line_number);
            return LineStep::pass;
        }
        if (skipping_) {
            if (is_single(first, '}')) {
                close_failed_block();
            }
            return LineStep::pass;
        }
        was_outside_ = reader_state_ == TrackReaderState::outside;
        return LineStep::handle;
    }

    // At the end of the source, where the reporter keeps going: a line still held is
    // decided, a `}` as stray, another line by being read again, after which the end
    // comes again, at the same line. False when the reporter's limit ends the reading.
    [[gnu::cold, gnu::noinline]] bool reach_end() {
        if (end_line_ != 0) {
            state_.line_number = end_line_;
        }
        if (!again_.holding()) {
            return true;
        }
        end_line_ = state_.line_number;
        if (reader_state_ == TrackReaderState::outside && !skipping_) {
            again_.drop();
            report_held(msg::stray_brace, {});
            return go_on_after_failure({});
        }
        if (skipping_) {
            again_.drop();
        } else {
            again_.read_held_again();
        }
        return true;
    }

    // The first token of the held line.
    std::string_view held_first() const {
        TokenCursor held;
        held.set_line(again_.held());
        return held.next_token().value_or(std::string_view());
    }

    // Reports `message` at the held line, at its first word.
    void report_held(const Message& message, std::initializer_list<std::string_view> values) {
        const int64_t line_now = state_.line_number;
        state_.line_number = again_.held_line();
        TokenCursor& cursor = context_.cursor;
        const TokenCursor now = cursor;
        cursor.set_line(again_.held());
        (void)cursor.next_token();
        reporter_.report(message, values);
        cursor = now;
        state_.line_number = line_now;
    }

    // After a failure on the line whose first token is `first`, while the reporter goes
    // on: a label line that failed still defines its label, and the rest of the block is
    // passed over, up to its `}`. False when the reporter's limit ends the reading.
    [[gnu::cold, gnu::noinline]] bool go_on_after_failure(std::string_view first) {
        failed_ = true;
        if (was_outside_ && !first.empty() && !is_single(first, '}')) {
            open_failed_block(first);
        }
        was_outside_ = false;
        skipping_ = reader_state_ != TrackReaderState::outside;
        stopped_ = !reporter_.go_on();
        return !stopped_;
    }

    // A label line that failed opens its block all the same: its label is defined (a
    // second time, if it was the fault: a failed build looks no block up again but for
    // the calls), and its lines are passed over as those of a failed block.
    void open_failed_block(std::string_view label) {
        if (reader_state_ != TrackReaderState::outside) {
            return;
        }
        open_.label.assign(label);
        open_.bytes.clear();
        open_.line = state_.line_number;
        open_column_ = reporter_.line_place().column;
        open_.track = static_cast<uint32_t>(state_.track_index);
        reader_state_ = TrackReaderState::awaiting_brace;
    }

    // The `}` that ends a failed block: its label is defined, so that no `call` of it
    // fails too.
    void close_failed_block() {
        if (!open_.label.empty()) {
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
        const std::optional<std::string_view> second = rest.next_token();
        const bool ends = !second || second->front() == ';';
        if (reader_state_ == TrackReaderState::outside && !skipping_) {
            return is_single(first, '}') && ends;
        }
        if ((reader_state_ != TrackReaderState::body && !skipping_) || is_single(first, '{') ||
            is_single(first, '}') || names_command(track_commands, first) || reads_as_note(first)) {
            return false;
        }
        if (ends) {
            return true;
        }
        const std::optional<std::string_view> third = rest.next_token();
        return scan_decimal(*second) && (!third || third->front() == ';');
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
                reporter_.report(msg::nul_on_line);
                [[fallthrough]];
            case LineReader::Stop::unreadable:
                report_failure({});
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
                    return fail(msg::expecting_brace, {open_.label, first});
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
        // Kept only for the warnings about the song and the note that names where the
        // block opened, which the one-line forms show.
        const int64_t label_column =
            reporter_.warns_at_all() || reporter_.keeps_going() ? reporter_.column() : 0;
        open_is_main_ = false;
        if (const std::optional<std::string_view> second = context_.cursor.next_token()) {
            const std::optional<IntegerField> priority = scan_decimal(*second);
            if (priority && !set_main_block(label, *second, priority->value)) {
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
        if (const std::optional<std::size_t> earlier = context_.lists.find_block(label)) {
            reporter_.report_line(msg::block_already_defined, {label},
                                  {context_.lists.block_line(*earlier),
                                   context_.lists.block_track(*earlier) + int64_t{1}});
            return false;
        }
        open_.label.assign(label);
        open_.bytes.clear();
        open_.line = state_.line_number;
        open_column_ = label_column;
        open_.track = static_cast<uint32_t>(state_.track_index);
        open_has_statement_ = false;
        reader_state_ = TrackReaderState::awaiting_brace;
        state_.instrument_sent = false;
        state_.last_was_note = false;
        state_.open_facts = BlockFacts{state_.line_number, label_column,
                                       static_cast<uint32_t>(state_.track_index), open_is_main_};
        state_.open_loops.clear();
        return true;
    }

    // The label's priority, read from `token`.
    bool set_main_block(std::string_view label, std::string_view token, int32_t priority) {
        if (priority < 0 || priority > 255) {
            return fail(msg::operand_out_of_range,
                        {token, msg::kLabelPrioritySubject, msg::kRangeByte});
        }
        if (!context_.lists.set_main_block(static_cast<std::size_t>(state_.track_index),
                                           priority)) {
            return fail(msg::second_main_block, {label});
        }
        open_is_main_ = true;
        return true;
    }

    bool handle_statement(std::string_view first) {
        bool done = true;
        if (const auto* command = track_commands.find(first)) {
            open_has_statement_ = true;
            done = command->handler(context_, open_);
        } else if (is_single(first, '}')) {
            std::optional<BlockFacts> facts;
            if (reporter_.warns_at_all()) {
                facts = close_facts();
            }
            context_.lists.add_block(open_, facts);
            reader_state_ = TrackReaderState::outside;
        } else {
            open_has_statement_ = true;
            done = compile_note(context_, first, open_);
        }
        return done && check_end();
    }

    bool check_end() {
        return context_.cursor.check_line_end() || report_garbage(reporter_, context_.cursor);
    }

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
        if (!open_has_statement_) {
            reporter_.report_at(at_label(), msg::block_without_statement, {open_.label});
        }
        return facts;
    }

    bool fail(const Message& message, std::initializer_list<std::string_view> values) {
        reporter_.report(message, values);
        return false;
    }

    // The lines that end a failure on a line that begins with `first`, or at a read
    // that failed. The syntax line says what a command or note takes, where nothing
    // was reported before it.
    void report_failure(std::string_view first) {
        report_track_syntax(context_, first);
        if (reader_state_ != TrackReaderState::outside) {
            reporter_.report(msg::unexpected_end_of_block, {open_.label});
        }
    }

    TokenCursor cursor_;    // over the line being read
    MusicContext context_;  // what the commands and notes work with, this cursor included
    TrackState& state_;
    Reporter& reporter_;
    TrackReaderState reader_state_ = TrackReaderState::outside;
    MusicBlock open_;
    int64_t open_column_ = 0;          // its label's column, where a message names it
    bool open_is_main_ = false;        // the open block is the track's main block
    bool open_has_statement_ = false;  // a command or note stood in the open block
    ReadingColumn columns_{cursor_, state_.line_number};  // the column messages name
    // Where the reporter keeps going: a failure was reported, the rest of a failed block
    // is being passed over, the reporter's limit ended the reading, where the source
    // ended, the line being read is the held one read again, and the line being handled
    // began outside a block.
    bool going_on_;
    bool failed_ = false;
    bool skipping_ = false;
    bool stopped_ = false;
    int64_t end_line_ = 0;  // the line after the last, once the end was reached
    bool reading_held_ = false;
    bool was_outside_ = false;
    HeldLines again_;  // the line held, and the lines read again
};

}  // namespace

// Out of line, called once a source: the reading of every line is inlined here,
// whatever the driver around it holds.
[[gnu::noinline]] bool TrackSources::compile_next(SourceFile& source) {
    TrackState state;
    state.track_index = next_track_++;
    state.current_instrument_index = current_instrument_index_;
    bool result = TrackReader(reporter_, instruments_, lists_, state, record_).read_all(source);
    current_instrument_index_ = state.current_instrument_index;
    if (!source.close()) {
        reporter_.report(msg::cannot_close_track_source);
        result = false;
    }
    return result;
}
