#include <optional>
#include <string>

#include "instruments/instrument_commands.h"
#include "instruments/instruments.h"
#include "report/messages.h"
#include "text/nearest_name.h"
#include "text/number_scan.h"
#include "text/reading_loop.h"
#include "text/reading_warnings.h"
#include "text/token_cursor.h"

namespace {

// The reading of one instrument source: what each line does to the definition open,
// read through the reading loop.
class InstrumentReader {
  public:
    static constexpr std::string_view kDefinition = "definition";

    InstrumentReader(bool sfx_mode, InstrumentTable& table, Reporter& reporter, LineRecord* record)
        : sfx_mode_(sfx_mode), table_(table), reporter_(reporter), record_(record) {}

    bool read_all(SourceFile& source) {
        source_index_ = record_ != nullptr ? record_->add_source(source.name()) : 0;
        return loop_.read(source);
    }

    // What the reading loop asks of the reader.
    ReaderState state() const { return state_; }

    bool handle_line(std::string_view first, std::string_view piece) {
        if (record_ == nullptr) {
            return first.empty() || handle_statement(first);
        }
        return handle_and_record(first, piece);
    }

    // A failure inside a definition ends it.
    void report_failure(std::string_view) {
        if (state_ != ReaderState::outside) {
            report_open_end();
        }
    }

    void report_open_end() {
        reporter_.report(place().here(), msg::unexpected_end_of_instrument, {open_.name});
    }

    void source_read() {}

    // In a body, a word that is no command, written as a header line is: in sfx mode
    // with a decimal priority after it.
    bool reads_as_header(std::string_view first, TokenCursor rest) const {
        if (instrument_commands.find(first) != nullptr) {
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

    // A header's commands stand between its name line and its `{`.
    static bool comes_before_brace(std::string_view first) {
        return instrument_commands.find(first) != nullptr;
    }

    // A header line that failed opens its definition all the same: its name is defined,
    // and its lines are passed over as those of a failed definition.
    void open_failed(std::string_view name) {
        if (state_ != ReaderState::outside) {
            return;
        }
        open_ = Instrument{};
        if (!table_.find_instrument(name)) {
            open_.name.assign(name);
        }
        open_.line = loop_.line();
        open_.column = place().line_start().column;
        state_ = ReaderState::header;
    }

    void note_open() {
        reporter_.note_at({place().file(), open_.line, open_.column}, msg::definition_opened_here,
                          {open_.name});
    }

    // The `}` that ends a failed definition: its name is defined, so that no `using` of
    // it fails too.
    void close_failed() {
        if (!open_.name.empty() && !table_.find_instrument(open_.name)) {
            table_.commit(std::move(open_));
        }
        open_ = Instrument{};
        loops_.places.clear();
        state_ = ReaderState::outside;
    }

  private:
    // Handles the line, then records it with the script bytes it appended.
    bool handle_and_record(std::string_view first, std::string_view piece) {
        const bool open_before = state_ != ReaderState::outside;
        const std::size_t length_before = open_.script.size();
        const auto number = static_cast<uint32_t>(table_.instrument_count());
        if (!first.empty() && !handle_statement(first)) {
            return false;
        }
        record_line(piece, open_before, length_before, number);
        return true;
    }

    // Records the line just handled, with the script bytes it appended.
    void record_line(std::string_view piece, bool open_before, std::size_t length_before,
                     uint32_t number) {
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
        record_->add_line(source_index_, loop_.line(), piece, instrument, start, end);
    }

    bool handle_statement(std::string_view first) {
        if (state_ == ReaderState::outside) {
            return open_definition(first);
        }
        return handle_definition_line(first);
    }

    // A header line: the name, and in sfx mode a decimal priority after it.
    bool open_definition(std::string_view name) {
        const int64_t name_column = place().column_of(name);
        int32_t priority = 0;
        if (sfx_mode_) {
            const std::optional<std::string_view> number = cursor().next_token();
            const std::optional<IntegerField> field = number ? scan_decimal(*number) : std::nullopt;
            if (!field) {
                if (!number) {
                    reporter_.report(place().here(), msg::header_unparsable, {name});
                } else {
                    reporter_.report(place().here(), msg::header_priority_unparsable, {*number});
                }
                return false;
            }
            priority = field->value & 0xFF;
            warn_ignored_characters(reporter_, place(), *number, field->next);
            warn_cut_to_byte(reporter_, place(), msg::priority_cut, *number, field->value);
        }
        if (!cursor().check_line_end()) {
            return report_garbage(reporter_, place(), cursor());
        }
        if (const std::optional<std::size_t> earlier = table_.find_instrument(name)) {
            reporter_.report(place().line_start(), msg::instrument_exists,
                             {name, std::to_string(table_.instruments()[*earlier].line)});
            return false;
        }
        open_ = Instrument{};
        open_.name.assign(name);
        open_.script.assign(kInstrumentHeaderSize, 0);
        open_.priority = priority;
        open_.line = loop_.line();
        open_.column = name_column;
        loops_.places.clear();
        state_ = ReaderState::header;
        return true;
    }

    bool handle_definition_line(std::string_view first) {
        if (const auto* command = instrument_commands.find(first)) {
            InstrumentCommandContext context{cursor(), place(), reporter_, loops_};
            if (!command->handler(context, state_, open_)) {
                report_invalid_syntax(reporter_, place(), cursor(), command->long_name,
                                      command->takes);
                return false;
            }
        } else if (is_single(first, '{')) {
            state_ = ReaderState::body;
        } else if (is_single(first, '}')) {
            warn_open_loops();
            table_.commit(std::move(open_));
            open_ = Instrument{};
            state_ = ReaderState::outside;
        } else {
            reporter_.report(
                place().here(), msg::invalid_command, {first},
                reporter_.wants_hints() ? command_hint(first, instrument_commands) : std::string());
            return false;
        }
        return check_end();
    }

    bool check_end() {
        return cursor().check_line_end() || report_garbage(reporter_, place(), cursor());
    }

    // The loops of the definition now closing that no endloop closed.
    void warn_open_loops() {
        for (const SourcePlace& loop : loops_.places) {
            reporter_.report(loop, msg::loop_without_endloop, {open_.name});
        }
        loops_.places.clear();
    }

    TokenCursor& cursor() { return loop_.cursor(); }
    const ReadingPlace& place() const { return loop_.place(); }

    bool sfx_mode_;
    InstrumentTable& table_;
    Reporter& reporter_;
    LineRecord* record_;
    uint32_t source_index_ = 0;  // of the source in the record
    ReaderState state_ = ReaderState::outside;
    Instrument open_;
    OpenLoops loops_;
    ReadingLoop<InstrumentReader> loop_{*this, reporter_};
};

}  // namespace

// Kept out of the driver, whose code around it made the reading of every line slower:
// bench/run's W4 takes 11 % more instructions where it is inlined there.
[[gnu::noinline]] bool compile_instrument_source(bool sfx_mode, SourceFile& source,
                                                 InstrumentTable& table, Reporter& reporter,
                                                 LineRecord* record) {
    bool result = InstrumentReader(sfx_mode, table, reporter, record).read_all(source);
    if (!source.close()) {
        reporter.report({}, msg::cannot_close_instrument_source);
        result = false;
    }
    return result;
}
