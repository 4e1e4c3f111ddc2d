#include <optional>
#include <string>

#include "driver/number_scan.h"
#include "instruments/instrument_commands.h"
#include "instruments/instruments.h"
#include "instruments/line_reader.h"

namespace {

constexpr std::string_view kGarbage = "Error- Garbage on line in :";

// The reading of one instrument source: the state machine over its lines.
class InstrumentReader {
  public:
    InstrumentReader(bool sfx_mode, const std::string& source_name, InstrumentTable& table,
                     TokenCursor& cursor, Console& console)
        : sfx_mode_(sfx_mode),
          source_name_(source_name),
          table_(table),
          cursor_(cursor),
          console_(console) {}

    // Reads every line; returns 0, or -1 after the messages of the first failure.
    int read_all(std::FILE* stream) {
        LineReader lines(stream);
        std::string_view piece;
        int result = 0;
        table_.grow_instrument_table();
        for (;;) {
            ++line_number_;
            if (!lines.read_line(piece)) {
                break;
            }
            cursor_.set_line(piece);
            const std::optional<std::string_view> first = cursor_.next_token();
            if (first && handle_line(*first) != 0) {
                result = -1;
                break;
            }
        }
        if (state_ != ReaderState::outside) {
            console_.error_at("Error- Unexpected end of instrument in :", source_name_,
                              line_number_);
            result = -1;
        }
        return result;
    }

  private:
    int handle_line(std::string_view first) {
        if (state_ == ReaderState::outside) {
            return first.front() == ';' ? 0 : open_definition(first);
        }
        return handle_definition_line(first);
    }

    // A header line: the name, and in sfx mode a decimal priority after it.
    int open_definition(std::string_view name) {
        int32_t priority = 0;
        if (sfx_mode_) {
            const std::optional<std::string_view> number = cursor_.next_token();
            const IntegerField field = number ? scan_decimal(*number) : IntegerField{};
            if (!field.ok()) {
                console_.error_at("Error- Unable to parse instrument/sfx header in : ",
                                  source_name_, line_number_);
                return -1;
            }
            priority = field.value & 0xFF;
        }
        if (cursor_.check_line_end() != 0) {
            return fail_at(kGarbage);
        }
        if (table_.find_instrument(name) >= 0) {
            console_.error_quoting("Error- Instrument '", name, "' already exists :", source_name_,
                                   line_number_);
            return -1;
        }
        open_ = Instrument{};
        open_.name = std::string(name);
        open_.script.assign(kInstrumentHeaderSize, 0);
        open_.priority = priority;
        state_ = ReaderState::header;
        return 0;
    }

    int handle_definition_line(std::string_view first) {
        if (const InstrumentCommand* command = find_instrument_command(first)) {
            InstrumentCommandContext context{cursor_, console_};
            if (command->handler(context, state_, open_) != 0) {
                return fail_at("Error- Invalid command syntax in :");
            }
            return check_end();
        }
        if (first.front() == ';') {
            return 0;
        }
        if (first == "{") {
            state_ = ReaderState::body;
            return check_end();
        }
        if (first == "}") {
            table_.commit(std::move(open_));
            open_ = Instrument{};
            state_ = ReaderState::outside;
            return check_end();
        }
        console_.error_quoting("Error- Invalid command '", first, "' in :", source_name_,
                               line_number_);
        return -1;
    }

    int check_end() { return cursor_.check_line_end() != 0 ? fail_at(kGarbage) : 0; }

    int fail_at(std::string_view text) {
        console_.error_at(text, source_name_, line_number_);
        return -1;
    }

    bool sfx_mode_;
    const std::string& source_name_;
    InstrumentTable& table_;
    TokenCursor& cursor_;
    Console& console_;
    ReaderState state_ = ReaderState::outside;
    Instrument open_;
    int64_t line_number_ = 0;
};

}  // namespace

int compile_instrument_source(bool sfx_mode, std::FILE* stream, const std::string& source_name,
                              InstrumentTable& table, TokenCursor& cursor, Console& console) {
    InstrumentReader reader(sfx_mode, source_name, table, cursor, console);
    int result = reader.read_all(stream);
    if (std::fclose(stream) != 0) {
        console.error("Error- Cannot close instrument/sfx file.\n");
        result = -1;
    }
    return result;
}
