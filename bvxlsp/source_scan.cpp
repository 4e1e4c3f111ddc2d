/*
 * Splits source lines into words and walks them once to list the names a text defines or refers
 * to. scan_source takes each line's words from line_words and carries two things from line to
 * line: whether it is between braces, and which definition still waits for its closing brace. A
 * brace counts only as the first word of its line.
 */
#include "bvxlsp/source_scan.h"

#include "bvxlsp/positions.h"
#include "instruments/instrument_commands.h"
#include "text/token_cursor.h"

std::vector<WordAt> line_words(std::string_view line) {
    if (line.ends_with('\r')) {
        line.remove_suffix(1);
    }
    std::vector<WordAt> words;
    TokenCursor cursor;
    cursor.set_line(line);
    while (const std::optional<std::string_view> token = cursor.next_token()) {
        if (token->front() == ';') {
            break;
        }
        words.push_back({cursor.start_of(*token), *token});
    }
    return words;
}

ScannedSource scan_source(std::string_view text, SourceKind kind) {
    ScannedSource scanned;
    bool inside = false;
    // An index rather than a pointer, since a later push_back may move the names.
    std::size_t open = 0;  // the definition or block being read, +1; 0 for none
    int64_t number = 0;
    while (!text.empty()) {
        ++number;
        const std::string_view line = take_line(text);
        const std::vector<WordAt> words = line_words(line);
        if (words.empty()) {
            continue;
        }
        const std::string_view first = words.front().text;
        if (is_single(first, '{')) {
            inside = true;
            continue;
        }
        if (is_single(first, '}')) {
            inside = false;
            // A `}` with nothing open only leaves the braces.
            if (open > 0) {
                scanned.names[open - 1].last_line = number;
                open = 0;
            }
            continue;
        }
        if (!inside) {
            // Recorded as a name, such a command would take over `open` and receive the closing
            // line in place of its definition.
            if (kind != SourceKind::track && instrument_commands.find(first) != nullptr) {
                continue;  // a header command of the definition named above it
            }
            scanned.names.push_back(
                {std::string(first), NameUse::definition, number, words.front().start, 0});
            open = scanned.names.size();
            continue;
        }
        // The size check also guards words[1] below: a lone `using` names nothing.
        if (kind != SourceKind::track || words.size() < 2) {
            continue;
        }
        if (first == "using" || first == "u") {
            scanned.names.push_back(
                {std::string(words[1].text), NameUse::instrument, number, words[1].start, 0});
        } else if (first == "call" || first == "c") {
            scanned.names.push_back(
                {std::string(words[1].text), NameUse::label, number, words[1].start, 0});
        }
    }
    return scanned;
}
