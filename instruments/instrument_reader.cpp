#include <optional>
#include <string>

#include "instruments/instrument_commands.h"
#include "instruments/instruments.h"
#include "report/messages.h"
#include "text/held_lines.h"
#include "text/line_reader.h"
#include "text/nearest_name.h"
#include "text/number_scan.h"
#include "text/operand_errors.h"
#include "text/reading_column.h"
#include "text/reading_warnings.h"
#include "text/token_cursor.h"

namespace {

// The reading of one instrument source: the state machine over its lines. Made twice:
// where the reporter keeps going (`kGoingOn`), the loop goes on after a failure, a step
// before each line decides whether it is handled, passed over or held, and lines read
// again come back through the loop; the standard form's reader has none of that, so
// that its reading of every line stays as it was.
template <bool kGoingOn>
class InstrumentReader {
  public:
    InstrumentReader(bool sfx_mode, InstrumentTable& table, Reporter& reporter, LineRecord* record)
        : sfx_mode_(sfx_mode), table_(table), reporter_(reporter), record_(record) {}

    // Reads every line; false after the messages of the first failure, or, where the
    // reporter keeps going, of every failure up to its limit.
    bool read_all(SourceFile& source) {
        const ReadingPlace place(reporter_, source.name(), line_number_, &columns_);
        LineReader lines(source, reporter_);
        std::string_view piece;
        bool result = true;
        const uint32_t source_index = record_ != nullptr ? record_->add_source(source.name()) : 0;
        for (;;) {
            ++line_number_;
            if constexpr (kGoingOn) {
                if (again_.waiting()) {
                    // A line read again was cut, if at all, when it was first read.
                    piece = again_.next(line_number_, reading_held_);
                    if (!step_and_handle(source_index, piece, result)) {
                        break;
                    }
                    continue;
                }
            }
            if (!lines.read_line(piece)) {
                // A message at the end names the line after the last, and no word of it.
                cursor_.set_line({});
                // A source over the bound fails with its message alone; one that can't
                // be read to its end fails like a line of the open definition, and a
                // NUL byte as garbage on its line.
                if (lines.stop() == LineReader::Stop::too_large) {
                    return false;
                }
                if (lines.stop() == LineReader::Stop::nul) {
                    reporter_.report(msg::nul_on_line);
                }
                result = result && lines.stop() == LineReader::Stop::end_of_file;
                if constexpr (kGoingOn) {
                    at_end_ = lines.stop() == LineReader::Stop::end_of_file;
                    if (at_end_ && !reach_end()) {
                        result = false;
                    } else if (at_end_ && again_.waiting()) {
                        continue;
                    }
                }
                break;
            }
            if (lines.cut()) {
                columns_.piece_cut(piece.size(), reporter_);
            }
            if constexpr (kGoingOn) {
                if (!step_and_handle(source_index, piece, result)) {
                    break;
                }
                continue;
            }
            cursor_.set_line(piece);
            const bool handled =
                record_ == nullptr ? handle_first_token() : handle_and_record(source_index, piece);
            if (!handled) {
                result = false;
                break;
            }
        }
        if (state_ != ReaderState::outside) {
            reporter_.report(msg::unexpected_end_of_instrument, {open_.name});
            if constexpr (kGoingOn) {
                // Only where the source was read to its end: a read that stopped
                // before it is the failure.
                if (at_end_) {
                    end_open_definition();
                }
            }
            result = false;
        }
        return result && !failed_;
    }

  private:
    // Where the reporter keeps going: the line in `piece` decided, then handled unless
    // passed over; false when the reading ends.
    bool step_and_handle(uint32_t source_index, std::string_view piece, bool& result) {
        cursor_.set_line(piece);
        if (step_before(piece) != LineStep::handle) {
            result = result && !stopped_;
            return !stopped_;
        }
        const bool handled =
            record_ == nullptr ? handle_first_token() : handle_and_record(source_index, piece);
        if (!handled) {
            result = false;
            return go_on_after_failure();
        }
        return true;
    }

    // Where the reporter keeps going, what becomes of the line in `piece` before it is
    // handled: after a failure the rest of its definition is passed over to its `}`, a
    // line whose meaning the next one decides is held, and the held line is decided by
    // this one: a stray `}`, a `}` probably missing before a header line, or a line to
    // be read again, before this one.
    LineStep step_before(std::string_view piece) {
        TokenCursor rest = cursor_;
        const std::optional<std::string_view> first = rest.next_token();
        if (!first || first->front() == ';') {
            return skipping_ ? LineStep::pass : LineStep::handle;
        }
        if (reading_held_) {
            reading_held_ = false;
            return handled_next(*first);
        }
        if (again_.holding()) {
            const bool opens = is_single(*first, '{');
            if (state_ == ReaderState::outside && !skipping_) {
                // A definition follows a `}` named so; anything else finds it stray.
                if (opens || names_command(instrument_commands, *first)) {
                    again_.read_held_again(piece, line_number_);
                    return LineStep::read_held_again;
                }
                again_.drop();
                report_held(msg::stray_brace, {});
                if (!go_on_after_failure()) {
                    return LineStep::pass;
                }
            } else if (opens) {
                const std::string name(held_first());
                report_held(msg::missing_brace, {name, "definition"});
                reporter_.note_at({reporter_.place().file, open_.line, open_.column},
                                  msg::definition_opened_here, {open_.name});
                close_failed_definition();
                failed_ = true;
                if (!reporter_.go_on()) {
                    stopped_ = true;
                    return LineStep::pass;
                }
                again_.read_held_again(piece, line_number_);
                return LineStep::read_held_again;
            } else if (!skipping_) {
                // A definition's name in a body may be followed by its header's commands
                // before the `{` that tells its `}` is missing: they wait with it.
                if (state_ == ReaderState::body && names_command(instrument_commands, *first) &&
                    again_.follow(piece, line_number_)) {
                    return LineStep::pass;
                }
                again_.read_held_again(piece, line_number_);
                return LineStep::read_held_again;
            } else {
                again_.drop();
            }
        }
        if (reads_as_next_header(*first, rest)) {
            again_.hold(piece, line_number_);
            return LineStep::pass;
        }
        if (skipping_) {
            if (is_single(*first, '}')) {
                close_failed_definition();
            }
            return LineStep::pass;
        }
        return handled_next(*first);
    }

    // The line whose first token is `first` is handled next: whether it began outside
    // a definition is kept for the case it fails.
    LineStep handled_next(std::string_view first) {
        was_outside_ = state_ == ReaderState::outside;
        line_first_ = first;
        return LineStep::handle;
    }

    // At the end of the source, where the reporter keeps going: a line still held is
    // decided, a `}` as stray, another line by being read again, after which the end
    // comes again, at the same line. False when the reporter's limit ends the reading.
    bool reach_end() {
        if (end_line_ != 0) {
            line_number_ = end_line_;
        }
        if (!again_.holding()) {
            return true;
        }
        end_line_ = line_number_;
        if (state_ == ReaderState::outside && !skipping_) {
            again_.drop();
            report_held(msg::stray_brace, {});
            return go_on_after_failure();
        }
        if (skipping_) {
            again_.drop();
        } else {
            again_.read_held_again();
        }
        return true;
    }

    // The definition the end of the source left open, where the reporter keeps going:
    // named where it began, and its name defined.
    void end_open_definition() {
        reporter_.note_at({reporter_.place().file, open_.line, open_.column},
                          msg::definition_opened_here, {open_.name});
        close_failed_definition();
    }

    // The first token of the held line.
    std::string_view held_first() const {
        TokenCursor held;
        held.set_line(again_.held());
        return held.next_token().value_or(std::string_view());
    }

    // Reports `message` at the held line, at its first word.
    void report_held(const Message& message, std::initializer_list<std::string_view> values) {
        const int64_t line_now = line_number_;
        line_number_ = again_.held_line();
        const TokenCursor now = cursor_;
        cursor_.set_line(again_.held());
        (void)cursor_.next_token();
        reporter_.report(message, values);
        cursor_ = now;
        line_number_ = line_now;
    }

    // After a failure, while the reporter goes on: a header line that failed still
    // defines its name, and the rest of the definition is passed over, up to its `}`.
    // False when the reporter's limit ends the reading.
    bool go_on_after_failure() {
        failed_ = true;
        if (was_outside_) {
            open_failed_definition(line_first_);
        }
        was_outside_ = false;
        skipping_ = state_ != ReaderState::outside;
        stopped_ = !reporter_.go_on();
        return !stopped_;
    }

    // A header line that failed opens its definition all the same: its name is defined,
    // and its lines are passed over as those of a failed definition.
    void open_failed_definition(std::string_view name) {
        if (state_ != ReaderState::outside) {
            return;
        }
        open_ = Instrument{};
        if (!table_.find_instrument(name)) {
            open_.name = std::string(name);
        }
        open_.line = line_number_;
        open_.column = reporter_.line_place().column;
        state_ = ReaderState::header;
    }

    // The `}` that ends a failed definition: its name is defined, so that no `using` of
    // it fails too.
    void close_failed_definition() {
        if (!open_.name.empty() && !table_.find_instrument(open_.name)) {
            table_.commit(std::move(open_));
        }
        open_ = Instrument{};
        loops_.places.clear();
        state_ = ReaderState::outside;
        skipping_ = false;
    }

    // Whether the line, whose first token is `first`, is one whose meaning the next line
    // decides: a `}` outside a definition (a stray one, unless a definition follows), or
    // in a definition's body (or one passed over) a word that is no command, written as
    // a header line is (a `}` is probably missing before it, if a `{` follows).
    bool reads_as_next_header(std::string_view first, TokenCursor rest) const {
        if (state_ == ReaderState::outside && !skipping_) {
            return is_single(first, '}') && ends_there(rest);
        }
        if ((state_ != ReaderState::body && !skipping_) || is_single(first, '{') ||
            is_single(first, '}') || names_command(instrument_commands, first)) {
            return false;
        }
        if (sfx_mode_) {
            const std::optional<std::string_view> number = rest.next_token();
            if (!number || !scan_decimal(*number)) {
                return false;
            }
        }
        return ends_there(rest);
    }

    // Whether nothing but a comment follows on the line: check_line_end, asked where
    // only an error leads, so that the readers' own calls of it stay inlined.
    static bool ends_there(TokenCursor rest) {
        const std::optional<std::string_view> more = rest.next_token();
        return !more || more->front() == ';';
    }

    bool handle_first_token() {
        const std::optional<std::string_view> first = cursor_.next_token();
        return !first || handle_line(*first);
    }

    // Handles the line, then records it with the script bytes it appended.
    bool handle_and_record(uint32_t source_index, std::string_view piece) {
        const bool open_before = state_ != ReaderState::outside;
        const std::size_t length_before = open_.script.size();
        const auto number = static_cast<uint32_t>(table_.instrument_count());
        if (!handle_first_token()) {
            return false;
        }
        record_line(source_index, piece, open_before, length_before, number);
        return true;
    }

    // Records the line just handled, with the script bytes it appended.
    void record_line(uint32_t source_index, std::string_view piece, bool open_before,
                     std::size_t length_before, uint32_t number) {
        std::optional<uint32_t> instrument;
        int64_t start = 0;
        int64_t end = 0;
        if (open_before || state_ != ReaderState::outside) {
            instrument = number;
        }
        if (open_before) {
            start = static_cast<int64_t>(length_before);
            end =
                state_ != ReaderState::outside ? static_cast<int64_t>(open_.script.size()) : start;
        }
        record_->add_line(source_index, line_number_, piece, instrument, start, end);
    }

    bool handle_line(std::string_view first) {
        if (state_ == ReaderState::outside) {
            return first.front() == ';' || open_definition(first);
        }
        return handle_definition_line(first);
    }

    // A header line: the name, and in sfx mode a decimal priority after it.
    bool open_definition(std::string_view name) {
        const int64_t name_column = reporter_.column();
        int32_t priority = 0;
        if (sfx_mode_) {
            const std::optional<std::string_view> number = cursor_.next_token();
            const std::optional<IntegerField> field = number ? scan_decimal(*number) : std::nullopt;
            if (!field) {
                if (!number) {
                    reporter_.report(msg::header_unparsable, {name});
                } else {
                    reporter_.report(msg::header_priority_unparsable, {*number});
                }
                return false;
            }
            priority = field->value & 0xFF;
            warn_ignored_characters(reporter_, *number, field->next);
            warn_cut_to_byte(reporter_, msg::priority_cut, *number, field->value);
        }
        if (!cursor_.check_line_end()) {
            return report_garbage(reporter_, cursor_);
        }
        if (const std::optional<std::size_t> earlier = table_.find_instrument(name)) {
            reporter_.report_line(msg::instrument_exists, {name},
                                  {table_.instruments()[*earlier].line});
            return false;
        }
        open_ = Instrument{};
        open_.name = std::string(name);
        open_.script.assign(kInstrumentHeaderSize, 0);
        open_.priority = priority;
        open_.line = line_number_;
        open_.column = name_column;
        loops_.places.clear();
        state_ = ReaderState::header;
        return true;
    }

    bool handle_definition_line(std::string_view first) {
        if (const auto* command = instrument_commands.find(first)) {
            InstrumentCommandContext context{cursor_, reporter_, loops_};
            if (!command->handler(context, state_, open_)) {
                report_invalid_syntax(reporter_, cursor_, command->long_name, command->takes);
                return false;
            }
            return check_end();
        }
        if (first.front() == ';') {
            return true;
        }
        if (is_single(first, '{')) {
            state_ = ReaderState::body;
            return check_end();
        }
        if (is_single(first, '}')) {
            warn_open_loops();
            table_.commit(std::move(open_));
            open_ = Instrument{};
            state_ = ReaderState::outside;
            return check_end();
        }
        reporter_.report_with_hint(
            msg::invalid_command, {first},
            reporter_.wants_hints() ? command_hint(first, instrument_commands) : std::string());
        return false;
    }

    bool check_end() { return cursor_.check_line_end() || report_garbage(reporter_, cursor_); }

    // The loops of the definition now closing that no endloop closed.
    void warn_open_loops() {
        for (const SourcePlace& loop : loops_.places) {
            reporter_.report_at(loop, msg::loop_without_endloop, {open_.name});
        }
        loops_.places.clear();
    }

    bool sfx_mode_;
    InstrumentTable& table_;
    Reporter& reporter_;
    TokenCursor cursor_;  // over the line being read, lent to the command handlers
    ReaderState state_ = ReaderState::outside;
    Instrument open_;
    OpenLoops loops_;
    int64_t line_number_ = 0;
    ReadingColumn columns_{cursor_, line_number_};  // the column messages name
    LineRecord* record_;
    // Where the reporter keeps going: a failure was reported, the rest of a failed
    // definition is being passed over, the reporter's limit ended the reading, where the
    // source ended and whether it was read to its end, the line being read is the held
    // one read again, and the line being handled began outside a definition, with its
    // first token.
    bool failed_ = false;
    bool skipping_ = false;
    bool stopped_ = false;
    int64_t end_line_ = 0;
    bool at_end_ = false;
    bool reading_held_ = false;
    bool was_outside_ = false;
    std::string_view line_first_;
    HeldLines again_;  // the line held, and the lines read again
};

// The reader that goes on after an error, out of line: most runs read in the standard
// form, whose reader is inlined where it is used, and must not lose that to this one.
[[gnu::cold, gnu::noinline]] bool read_going_on(bool sfx_mode, SourceFile& source,
                                                InstrumentTable& table, Reporter& reporter,
                                                LineRecord* record) {
    return InstrumentReader<true>(sfx_mode, table, reporter, record).read_all(source);
}

}  // namespace

// Out of line, called once a run: the reading of every line is inlined here, whatever
// the driver around it holds.
[[gnu::noinline]] bool compile_instrument_source(bool sfx_mode, SourceFile& source,
                                                 InstrumentTable& table, Reporter& reporter,
                                                 LineRecord* record) {
    bool result = reporter.keeps_going()
                      ? read_going_on(sfx_mode, source, table, reporter, record)
                      : InstrumentReader<false>(sfx_mode, table, reporter, record).read_all(source);
    if (!source.close()) {
        reporter.report(msg::cannot_close_instrument_source);
        result = false;
    }
    return result;
}
