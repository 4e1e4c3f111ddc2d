// bvxlsp's catalogue: every text the server shows the editor beside what bvxc reports:
// the problems of a project file, the song a source was checked in, and the hovers.
#pragma once

#include "report/message.h"

namespace lsp_msg {

constexpr Message text(std::string_view text) {
    return Message{.text = text};
}

// Lines of the project file that say no run.
inline constexpr Message open_quote = text("a quote is not closed");
inline constexpr Message bad_tick_rate =
    text("tick-rate takes one number of ticks a second, above 0 and at most 100000");
inline constexpr Message not_a_run =
    text("a line is a run of bvxc, a tick-rate line or a comment, not '{}'");
inline constexpr Message no_build = text("the run asks for no build");
inline constexpr Message no_memory = text("no memory to read the run");

// The song a source was checked in, where no project file names it.
inline constexpr Message alone_instruments =
    text("checked alone as an instrument source: no {} names it");
inline constexpr Message alone_effects =
    text("checked alone as a sound-effect source at base address $0000: no {} names it");
inline constexpr Message alone_track = text(
    "checked alone as a track source, without instruments: no {} names it, and its "
    "folder holds {} instrument sources");
inline constexpr Message track_with_folder_instruments = text(
    "checked as the one track of a song at base address $0000 with {}, the one "
    "instrument source of its folder: no {} names it");

// After the most diagnostics a document is given.
inline constexpr Message more_diagnostics = text("only the first {} diagnostics are shown");

// Hovers.
inline constexpr Message hover_statement = text("`{}`  {}");
inline constexpr Message hover_no_bytes = text("`{}`  no bytes");
inline constexpr Message hover_note = text("{} Hz at tuning {} ({}): timer setting {}");
inline constexpr Message hover_duration = text("{} ticks, {} s at {} ticks a second");
inline constexpr Message hover_instrument = text("instrument `{}`, {} bytes: `{}`");
inline constexpr Message hover_block = text("block `{}`, {} bytes: `{}`");
inline constexpr Message hover_block_ticks = text("one pass takes {} ticks, {} s");

// The command line.
inline constexpr Message usage = text(
    "Usage: bvxlsp\nThe language server of bvxc's sources: the protocol on standard input "
    "and output.\n");
inline constexpr Message version = text("bvxlsp {}\n");

// The texts of the protocol's error answers.
inline constexpr Message parse_error = text("the message is no JSON");
inline constexpr Message invalid_request = text("the message is no request or notification");
inline constexpr Message not_initialized = text("the server is not initialized");
inline constexpr Message shut_down = text("the server is shut down");
inline constexpr Message unknown_method = text("no such method: {}");
inline constexpr Message invalid_params = text("the parameters don't fit the method: {}");
inline constexpr Message not_open = text("the document is not open: {}");
inline constexpr Message internal_error = text("the server failed to answer: {}");

}  // namespace lsp_msg
