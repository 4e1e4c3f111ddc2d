#include <optional>
#include <string>

#include "music/music.h"
#include "music/notes.h"
#include "music/track_commands.h"
#include "report/messages.h"
#include "text/number_scan.h"
#include "text/reading_loop.h"
#include "text/reading_warnings.h"
#include "text/token_cursor.h"

namespace {

// The reading of one track source into blocks: what each line does to the block open,
// read through the reading loop.
class TrackSourceReader {
  public:
    static constexpr std::string_view kDefinition = "block";

    TrackSourceReader(Reporter& reporter, const InstrumentTable& instruments, BlockLists& lists,
                      TrackState& state, LineRecord* record)
        : loop_(*this, reporter),
          context_{reporter, loop_.cursor(), loop_.place(), instruments, lists, state, record},
          state_(state),
          reporter_(reporter) {}

    bool read_all(SourceFile& source) {
        LineRecord* record = context_.record;
        source_index_ = record != nullptr ? record->add_source(source.name()) : 0;
        blocks_before_ = context_.lists.block_count();
        return loop_.read(source);
    }

    // What the reading loop asks of the reader.
    ReaderState state() const { return reader_state_; }

    bool handle_line(std::string_view first, std::string_view piece) {
        LineRecord* record = context_.record;
        const int64_t offset_before = record != nullptr ? context_.lists.offset_after(open_) : 0;
        if (!first.empty() && !handle_statement_line(first)) {
            return false;
        }
        if (record != nullptr) {
            record_line(*record, piece, offset_before);
        }
        return true;
    }

    // The lines that end a failure on a line that begins with `first`, or at a read
    // that failed. The syntax line says what a command or note takes, where nothing
    // was reported before it.
    void report_failure(std::string_view first) {
        const auto* command = track_commands.find(first);
        report_invalid_syntax(reporter_, loop_.place(), context_.cursor,
                              command != nullptr ? command->long_name : msg::kNoteSubject,
                              command != nullptr ? command->takes : msg::kTakesDuration);
        if (reader_state_ != ReaderState::outside) {
            report_open_end();
        }
    }

    void report_open_end() {
        reporter_.report(loop_.place().here(), msg::unexpected_end_of_block, {open_.label});
    }

    void source_read() {
        if (context_.lists.block_count() == blocks_before_ && reporter_.warns(Warning::empty)) {
            reporter_.report(loop_.place().here(), msg::track_without_block);
        }
    }

    // In a block, a word that is no command and no note, written as a label line is:
    // alone, or with a decimal priority. Notes are asked first, as most lines are notes.
    static bool reads_as_header(std::string_view first, TokenCursor rest) {
        if (reads_as_note(first) || track_commands.find(first) != nullptr) {
            return false;
        }
        const std::optional<std::string_view> second = rest.next_token();
        if (!second || second->front() == ';') {
            return true;
        }
        return scan_decimal(*second) && ends_there(rest);
    }

    // A block's `{` follows its label line directly.
    static bool comes_before_brace(std::string_view) { return false; }

    // A label line that failed opens its block all the same: its label is defined (a
    // second time, if it was the fault: a failed build looks no block up again but for
    // the calls), and its lines are passed over as those of a failed block.
    void open_failed(std::string_view label) {
        if (reader_state_ != ReaderState::outside || is_single(label, '}')) {
            return;
        }
        open_.label.assign(label);
        open_.bytes.clear();
        open_.line = loop_.line();
        open_column_ = loop_.place().line_start().column;
        open_.track = static_cast<uint32_t>(state_.track_index);
        reader_state_ = ReaderState::header;
    }

    void note_open() {
        reporter_.note_at({loop_.place().file(), open_.line, open_column_}, msg::block_opened_here,
                          {open_.label});
    }

    // The `}` that ends a failed block: its label is defined, so that no `call` of it
    // fails too.
    void close_failed() {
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
        reader_state_ = ReaderState::outside;
    }

  private:
    // Records the line just handled, with the music bytes it appended, and which calls
    // and blocks it made.
    void record_line(LineRecord& record, std::string_view piece, int64_t offset_before) {
        const auto index = static_cast<uint32_t>(record.lines.size());
        record.add_line(source_index_, loop_.line(), piece, std::nullopt, offset_before,
                        context_.lists.offset_after(open_));
        while (record.call_lines.size() < context_.lists.calls().size()) {
            record.call_lines.push_back(index);
        }
        while (record.block_sources.size() < context_.lists.block_count()) {
            record.block_sources.push_back(source_index_);
            record.block_is_main.push_back(open_is_main_);
        }
    }

    bool handle_statement_line(std::string_view first) {
        switch (reader_state_) {
            case ReaderState::outside:
                return open_block(first);
            case ReaderState::header:
                if (!is_single(first, '{')) {
                    return fail(msg::expecting_brace, {open_.label, first});
                }
                reader_state_ = ReaderState::body;
                return check_end();
            case ReaderState::body:
                return handle_statement(first);
        }
        return false;
    }

    // A label line, with an optional decimal priority that makes the block the track's main one.
    bool open_block(std::string_view label) {
        const int64_t label_column = loop_.place().column_of(label);
        open_is_main_ = false;
        if (const std::optional<std::string_view> second = context_.cursor.next_token()) {
            const std::optional<IntegerField> priority = scan_decimal(*second);
            if (priority && !set_main_block(label, *second, priority->value)) {
                return false;
            }
            if (!priority) {
                reporter_.report(loop_.place().here(), msg::label_token_passed_over,
                                 {*second, label});
            } else {
                warn_ignored_characters(reporter_, loop_.place(), *second, priority->next);
            }
        }
        if (!check_end()) {
            return false;
        }
        if (const std::optional<std::size_t> earlier = context_.lists.find_block(label)) {
            reporter_.report(loop_.place().line_start(), msg::block_already_defined,
                             {label, std::to_string(context_.lists.block_line(*earlier)),
                              std::to_string(context_.lists.block_track(*earlier) + 1)});
            return false;
        }
        open_.label.assign(label);
        open_.bytes.clear();
        open_.line = loop_.line();
        open_column_ = label_column;
        open_.track = static_cast<uint32_t>(state_.track_index);
        open_has_statement_ = false;
        reader_state_ = ReaderState::header;
        state_.instrument_sent = false;
        state_.last_was_note = false;
        state_.open_facts = BlockFacts{loop_.line(), label_column,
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
            reader_state_ = ReaderState::outside;
        } else {
            open_has_statement_ = true;
            done = compile_note(context_, first, open_);
        }
        return done && check_end();
    }

    bool check_end() {
        return context_.cursor.check_line_end() ||
               report_garbage(reporter_, loop_.place(), context_.cursor);
    }

    // The warnings a block can tell of itself as it closes; gives what it leaves for the
    // warnings about the whole song.
    BlockFacts close_facts() {
        const BlockFacts& facts = state_.open_facts;
        const auto at_label = [this, &facts] {
            return SourcePlace{loop_.place().file(), facts.line, facts.column};
        };
        for (const SourcePlace& loop : state_.open_loops) {
            reporter_.report(loop, msg::loop_without_endloop, {open_.label});
        }
        state_.open_loops.clear();
        if (facts.is_main && !facts.has_end) {
            reporter_.report(at_label(), msg::main_without_end, {open_.label});
        }
        if (!open_has_statement_) {
            reporter_.report(at_label(), msg::block_without_statement, {open_.label});
        }
        return facts;
    }

    bool fail(const Message& message, std::initializer_list<std::string_view> values) {
        reporter_.report(loop_.place().here(), message, values);
        return false;
    }

    ReadingLoop<TrackSourceReader> loop_;
    MusicContext context_;  // what the commands and notes work with
    TrackState& state_;
    Reporter& reporter_;
    uint32_t source_index_ = 0;  // of the source in the record
    std::size_t blocks_before_ = 0;
    ReaderState reader_state_ = ReaderState::outside;
    MusicBlock open_;
    int64_t open_column_ = 0;          // its label's column, where a message names it
    bool open_is_main_ = false;        // the open block is the track's main block
    bool open_has_statement_ = false;  // a command or note stood in the open block
};

}  // namespace

// Kept out of the driver, like compile_instrument_source.
[[gnu::noinline]] bool TrackSources::compile_next(SourceFile& source) {
    TrackState state;
    state.track_index = next_track_++;
    state.current_instrument_index = current_instrument_index_;
    bool result =
        TrackSourceReader(reporter_, instruments_, lists_, state, record_).read_all(source);
    current_instrument_index_ = state.current_instrument_index;
    if (!source.close()) {
        reporter_.report({}, msg::cannot_close_track_source);
        result = false;
    }
    return result;
}
