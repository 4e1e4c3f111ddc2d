/*
 * Looks up the line's first word among the track commands; a word that is no command is reported
 * as a note, which takes a duration.
 */
#include "music/track_errors.h"

#include "music/track_commands.h"
#include "report/messages.h"
#include "text/operand_errors.h"

void report_track_syntax(MusicContext& context, std::string_view first) {
    const auto* command = track_commands.find(first);
    report_invalid_syntax(context.reporter, context.cursor,
                          command != nullptr ? command->long_name : msg::kNoteSubject,
                          command != nullptr ? command->takes : msg::kTakesDuration);
}
