#include <optional>
#include <string>

#include "instruments/instrument_commands.h"
#include "instruments/instruments.h"
#include "report/messages.h"
#include "text/line_reader.h"
#include "text/nearest_name.h"
#include "text/number_scan.h"
#include "text/operand_errors.h"
#include "text/reading_column.h"
#include "text/reading_warnings.h"
#include "text/token_cursor.h"

namespace {

// The reading of one instrument source: the state machine over its lines.
class InstrumentReader {
  public:
    InstrumentReader(bool sfx_mode, InstrumentTable& table, Reporter& reporter, LineRecord* record)
        : sfx_mode_(sfx_mode), table_(table), reporter_(reporter), record_(record) {}

    // Reads every line; false after the messages of the first failure.
    bool read_all(SourceFile& source) {
        const ReadingPlace place(reporter_, source.name(), line_number_, &columns_);
        LineReader lines(source, reporter_);
        std::string_view piece;
        bool result = true;
        const uint32_t source_index = record_ != nullptr ? record_->add_source(source.name()) : 0;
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
                    reporter_.report(msg::nul_on_line);
                }
                result = lines.stop() == LineReader::Stop::end_of_file;
                break;
            }
            if (lines.cut()) {
                columns_.piece_cut(piece.size(), reporter_);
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
            result = false;
        }
        return result;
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
};

}  // namespace

bool compile_instrument_source(bool sfx_mode, SourceFile& source, InstrumentTable& table,
                               Reporter& reporter, LineRecord* record) {
    bool result = InstrumentReader(sfx_mode, table, reporter, record).read_all(source);
    if (!source.close()) {
        reporter.report(msg::cannot_close_instrument_source);
        result = false;
    }
    return result;
}
