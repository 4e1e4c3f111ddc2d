#include <optional>
#include <string>

#include "driver/number_scan.h"
#include "instruments/line_reader.h"
#include "music/music.h"
#include "music/notes.h"
#include "music/track_commands.h"

namespace {

enum class TrackReaderState { outside, awaiting_brace, body };

// The reading of one track source into blocks.
class TrackReader {
  public:
    TrackReader(const std::string& source_name, MusicContext& context)
        : source_name_(source_name), context_(context), state_(context.state) {}

    int read_all(std::FILE* stream) {
        LineReader lines(stream);
        std::string_view piece;
        for (;;) {
            ++state_.line_number;
            if (!lines.read_line(piece)) {
                break;
            }
            context_.cursor.set_line(piece);
            const std::optional<std::string_view> first = context_.cursor.next_token();
            if (!first || first->front() == ';') {
                continue;
            }
            if (handle_line(*first) != 0) {
                report_failure();
                return -1;
            }
        }
        if (reader_state_ != TrackReaderState::outside) {
            error_at("Error- Unexpected end of music block in :");
            return -1;
        }
        return 0;
    }

  private:
    int handle_line(std::string_view first) {
        switch (reader_state_) {
            case TrackReaderState::outside:
                return open_block(first);
            case TrackReaderState::awaiting_brace:
                if (first != "{") {
                    context_.console.error("Error- Expecting '{'\n");
                    return -1;
                }
                reader_state_ = TrackReaderState::body;
                return check_end();
            case TrackReaderState::body:
                return handle_statement(first);
        }
        return -1;
    }

    // A label line, with an optional decimal priority that makes the block the track's main one.
    int open_block(std::string_view label) {
        if (const std::optional<std::string_view> second = context_.cursor.next_token()) {
            const IntegerField priority = scan_decimal(*second);
            if (priority.ok() && set_main_block(priority.value) != 0) {
                return -1;
            }
        }
        if (check_end() != 0) {
            return -1;
        }
        if (context_.lists.find_block(label) >= 0) {
            context_.console.error(
                "Error- Block already defined with label : " + std::string(label) + "\n");
            return -1;
        }
        open_.label.assign(label);
        open_.bytes.clear();
        reader_state_ = TrackReaderState::awaiting_brace;
        state_.instrument_sent = false;
        state_.last_was_note = false;
        return 0;
    }

    int set_main_block(int32_t priority) {
        if (priority < 0 || priority > 255) {
            context_.console.error("Error- Operand out of range.\n");
            return -1;
        }
        std::vector<Track>& tracks = context_.lists.tracks;
        const auto index = static_cast<std::size_t>(state_.track_index);
        if (index >= tracks.size()) {
            tracks.resize(index + 1);
        }
        Track& track = tracks[index];
        if (track.main_defined) {
            context_.console.error("Error- Second main block defined in : " + source_name_ + "," +
                                   std::to_string(state_.line_number) + "\n");
            return -1;
        }
        track.main_defined = true;
        track.priority = priority;
        track.main_offset = context_.lists.music_offset;
        return 0;
    }

    int handle_statement(std::string_view first) {
        int result = 0;
        if (const TrackCommand* command = find_track_command(first)) {
            result = command->handler(context_, open_);
        } else if (first == "}") {
            add_block(context_.lists, open_);
            reader_state_ = TrackReaderState::outside;
        } else {
            result = compile_note(context_, first, open_);
        }
        return result != 0 ? -1 : check_end();
    }

    int check_end() {
        if (context_.cursor.check_line_end() != 0) {
            error_at("Error- Garbage on line in :");
            return -1;
        }
        return 0;
    }

    void report_failure() {
        error_at("Error- Invalid command syntax in :");
        if (reader_state_ != TrackReaderState::outside) {
            error_at("Error- Unexpected end of music block in :");
        }
    }

    void error_at(std::string_view text) {
        context_.console.error_at(text, source_name_, state_.line_number);
    }

    const std::string& source_name_;
    MusicContext& context_;
    TrackState& state_;
    TrackReaderState reader_state_ = TrackReaderState::outside;
    MusicBlock open_;
};

}  // namespace

int compile_track_source(std::FILE* stream, const std::string& source_name, MusicContext& context) {
    TrackState& state = context.state;
    state.current_instrument_name.reset();
    state.line_number = 0;
    state.instrument_chosen = false;
    state.instrument_sent = false;
    state.last_was_note = false;
    int result = TrackReader(source_name, context).read_all(stream);
    state.current_instrument_name.reset();
    if (std::fclose(stream) != 0) {
        context.console.error("Error- Cannot close music file.\n");
        result = -1;
    }
    ++state.track_index;
    return result;
}
