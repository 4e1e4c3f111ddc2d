#include <optional>
#include <string>

#include "instruments/instrument_commands.h"
#include "instruments/instruments.h"
#include "report/messages.h"
#include "text/line_reader.h"
#include "text/nearest_name.h"
#include "text/number_scan.h"
#include "text/reading_column.h"
#include "text/reading_warnings.h"
#include "text/token_cursor.h"

namespace {

// The reading of one instrument source: the state machine over its lines. Made twice:
// where the reporter keeps going (`kGoingOn`), each line is handled by handle_going_on,
// the reading goes on after a failure, and at the end a definition left open is named
// where it began and its name defined; the standard form's reader has none of that to
// pay for, line by line.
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
        const uint32_t source_index = record_ != nullptr ? record_->add_source(source.name()) : 0;
        std::string_view piece;
        bool result = true;
        for (;;) {
            ++line_number_;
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
                    reporter_.report(msg::garbage_on_line);
                }
                result = lines.stop() == LineReader::Stop::end_of_file;
                break;
            }
            if (lines.cut()) {
                columns_.piece_cut(piece.size(), reporter_);
            }
            cursor_.set_line(piece);
            if constexpr (kGoingOn) {
                if (!handle_going_on(source_index, piece)) {
                    result = false;
                    if (!go_on_after_failure()) {
                        break;
                    }
                }
            } else if (!(record_ == nullptr ? handle_first_token()
                                            : handle_and_record(source_index, piece))) {
                result = false;
                break;
            }
        }
        if constexpr (kGoingOn) {
            if (!stopped_ && held_ && !resolve_held({})) {
                result = false;
            }
            if (state_ != ReaderState::outside && !stopped_) {
                reporter_.report(msg::unexpected_end_of_instrument);
                reporter_.note_at(opening_place(), msg::definition_opened_here, {open_.name});
                close_failed_definition();
                result = false;
            }
            return result && !failed_;
        } else {
            if (state_ != ReaderState::outside) {
                reporter_.report(msg::unexpected_end_of_instrument);
                result = false;
            }
            return result;
        }
    }

  private:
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
                return fail(msg::header_unparsable);
            }
            priority = field->value & 0xFF;
            warn_ignored_characters(reporter_, *number, field->next);
            warn_cut_to_byte(reporter_, msg::priority_cut, *number, field->value);
        }
        if (!cursor_.check_line_end()) {
            return fail(msg::garbage_on_line);
        }
        if (table_.find_instrument(name)) {
            reporter_.report_line(msg::instrument_exists, {name});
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
                return fail(msg::invalid_syntax);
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

    bool check_end() { return cursor_.check_line_end() || fail(msg::garbage_on_line); }

    // Where the reporter keeps going: a line as handle_first_token takes it, except that
    // after a failure the rest of the definition is passed over to its `}`, and that a
    // line whose meaning the next one decides is held until that one is read.
    bool handle_going_on(uint32_t source_index, std::string_view piece) {
        TokenCursor peek = cursor_;
        const std::optional<std::string_view> first = peek.next_token();
        if (!first || first->front() == ';') {
            return skipping_ || handle_or_record(source_index, piece);
        }
        if (held_) {
            if (!resolve_held(*first)) {
                return false;
            }
            cursor_.set_line(piece);
        }
        if (reads_as_next_header(*first, peek)) {
            hold(piece);
            return true;
        }
        if (skipping_) {
            if (is_single(*first, '}')) {
                close_failed_definition();
            }
            return true;
        }
        const bool was_outside = state_ == ReaderState::outside;
        if (handle_or_record(source_index, piece)) {
            return true;
        }
        if (was_outside) {
            open_failed_definition(*first);
        }
        return false;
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
        state_ = ReaderState::header;
    }

    bool handle_or_record(uint32_t source_index, std::string_view piece) {
        return record_ == nullptr ? handle_first_token() : handle_and_record(source_index, piece);
    }

    // After a failure, while the reporter goes on: the rest of a definition is passed
    // over, up to its `}`.
    bool go_on_after_failure() {
        failed_ = true;
        skipping_ = state_ != ReaderState::outside;
        stopped_ = !reporter_.go_on();
        return !stopped_;
    }

    // The `}` that ends a failed definition: its name is defined, so that no `using`
    // of it fails too.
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

    void hold(std::string_view piece) {
        held_text_.assign(piece);
        held_line_ = line_number_;
        held_ = true;
    }

    // Decides the held line by the first token of the line after it (none at the end of
    // the source); false when that makes a failure and the reading is to stop.
    bool resolve_held(std::optional<std::string_view> next) {
        held_ = false;
        const int64_t line_now = line_number_;
        line_number_ = held_line_;
        cursor_.set_line(held_text_);
        const std::string_view first = *cursor_.next_token();
        const bool opens = next && is_single(*next, '{');
        bool handled = true;
        if (state_ == ReaderState::outside && !skipping_) {
            // A definition follows a `}` named so; anything else finds it stray.
            if (opens || (next && names_command(instrument_commands, *next))) {
                handled = handle_line(first);
            } else {
                reporter_.report(msg::stray_brace);
                handled = false;
            }
        } else if (opens) {
            reporter_.report(msg::missing_brace, {first, "definition"});
            reporter_.note_at(opening_place(), msg::definition_opened_here, {open_.name});
            skipping_ = true;
            close_failed_definition();
            if (!go_on_after_failure()) {
                line_number_ = line_now;
                return false;
            }
            handled = open_definition(first);
            if (!handled) {
                open_failed_definition(first);
            }
        } else if (!skipping_) {
            handled = handle_line(first);
        }
        line_number_ = line_now;
        if (!handled && !stopped_ && !go_on_after_failure()) {
            return false;
        }
        return !stopped_;
    }

    SourcePlace opening_place() const { return {reporter_.place().file, open_.line}; }

    // The loops of the definition now closing that no endloop closed.
    void warn_open_loops() {
        for (const SourcePlace& loop : loops_.places) {
            reporter_.report_at(loop, msg::loop_without_endloop, {open_.name});
        }
        loops_.places.clear();
    }

    bool fail(const Message& message) {
        reporter_.report(message);
        return false;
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
    // While the reporter keeps going: a failure was reported, the rest of a failed
    // definition is being passed over, the reporter's limit ended the reading, and the
    // line held until the next one decides it.
    bool failed_ = false;
    bool skipping_ = false;
    bool stopped_ = false;
    bool held_ = false;
    std::string held_text_;
    int64_t held_line_ = 0;
};

// The reader that goes on after an error, out of line: most runs read in the standard
// form, whose reader is inlined where it is used, and must not lose that to this one.
[[gnu::cold, gnu::noinline]] bool read_going_on(bool sfx_mode, SourceFile& source,
                                                InstrumentTable& table, Reporter& reporter,
                                                LineRecord* record) {
    return InstrumentReader<true>(sfx_mode, table, reporter, record).read_all(source);
}

}  // namespace

bool compile_instrument_source(bool sfx_mode, SourceFile& source, InstrumentTable& table,
                               Reporter& reporter, LineRecord* record) {
    bool result = reporter.keeps_going()
                      ? read_going_on(sfx_mode, source, table, reporter, record)
                      : InstrumentReader<false>(sfx_mode, table, reporter, record).read_all(source);
    if (!source.close()) {
        reporter.report(msg::cannot_close_instrument_source);
        result = false;
    }
    return result;
}
