// What a source that failed shows of itself: signs read only after its reader failed,
// so that they change no build, and cheap enough to be read from its first bytes.
#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "driver/run.h"
#include "instruments/instrument_commands.h"
#include "music/notes.h"
#include "music/track_commands.h"
#include "report/messages.h"
#include "text/token_cursor.h"

namespace {

// The bytes of a source the signs are read from.
constexpr std::size_t kSampleSize = std::size_t{1} << 16;

// The bytes at the start of the file `name`; none unless it is a regular file, since
// a second read of a pipe or a device would not see what the reader saw.
std::optional<std::string> file_start(const std::string& name) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(name, error)) {
        return std::nullopt;
    }
    std::optional<SourceFile> source = SourceFile::open(name);
    if (!source) {
        return std::nullopt;
    }
    std::string bytes(kSampleSize, '\0');
    std::size_t got = 0;
    while (got < bytes.size()) {
        const std::size_t read = source->read(bytes.data() + got, bytes.size() - got);
        if (read == 0) {
            break;
        }
        got += read;
    }
    (void)source->close();
    bytes.resize(got);
    return bytes;
}

// The text form of `bytes` when it is UTF-16 or UTF-32: by its byte order mark, or by
// where the NUL bytes stand that the high bytes of plain letters make.
std::optional<std::string_view> wide_encoding(std::string_view bytes) {
    if (bytes.starts_with(std::string_view("\xFF\xFE\0\0", 4))) {
        return "UTF-32 (little-endian)";
    }
    if (bytes.starts_with(std::string_view("\0\0\xFE\xFF", 4))) {
        return "UTF-32 (big-endian)";
    }
    if (bytes.starts_with("\xFF\xFE")) {
        return "UTF-16 (little-endian)";
    }
    if (bytes.starts_with("\xFE\xFF")) {
        return "UTF-16 (big-endian)";
    }
    // NUL bytes counted by their place in each group of four, over the first 256 bytes.
    const std::size_t size = std::min<std::size_t>(bytes.size(), 256) & ~std::size_t{3};
    if (size == 0) {
        return std::nullopt;
    }
    std::array<std::size_t, 4> nuls{};
    for (std::size_t i = 0; i < size; ++i) {
        nuls[i % 4] += bytes[i] == '\0' ? 1 : 0;
    }
    const std::size_t groups = size / 4;
    // Most of one place and few of another: a majority, not all, so that a letter
    // beyond the first 256 code points does not hide the pattern.
    const auto most = [groups](std::size_t count) { return count * 4 >= groups * 3; };
    const auto few = [groups](std::size_t count) { return count * 4 <= groups; };
    if (most(nuls[1]) && most(nuls[2]) && most(nuls[3]) && few(nuls[0])) {
        return "UTF-32 (little-endian)";
    }
    if (most(nuls[0]) && most(nuls[1]) && most(nuls[2]) && few(nuls[3])) {
        return "UTF-32 (big-endian)";
    }
    if (most(nuls[1]) && most(nuls[3]) && few(nuls[0]) && few(nuls[2])) {
        return "UTF-16 (little-endian)";
    }
    if (most(nuls[0]) && most(nuls[2]) && few(nuls[1]) && few(nuls[3])) {
        return "UTF-16 (big-endian)";
    }
    return std::nullopt;
}

// Whether the lines of `bytes` end in CR alone: more CRs without a line feed after
// them than line feeds.
bool cr_line_ends(std::string_view bytes) {
    std::size_t lone = 0;
    std::size_t feeds = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n') {
            ++feeds;
        } else if (bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n')) {
            ++lone;
        }
    }
    return lone > feeds;
}

}  // namespace

// By the words that begin the lines inside braces: notes and track commands, or
// instrument commands.
std::optional<SourceKind> kind_of_text(std::string_view text) {
    std::size_t track_words = 0;
    std::size_t instrument_words = 0;
    std::size_t with_priority = 0;
    std::size_t without_priority = 0;
    bool inside = false;
    TokenCursor cursor;
    while (!text.empty()) {
        const std::size_t end = text.find_first_of("\r\n");
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        cursor.set_line(line);
        const std::optional<std::string_view> first = cursor.next_token();
        if (!first || first->front() == ';') {
            continue;
        }
        if (is_single(*first, '{') || is_single(*first, '}')) {
            inside = is_single(*first, '{');
            continue;
        }
        if (!inside) {
            // A header command before a definition's '{' is no name line: its numbers
            // are operands, not a priority.
            if (instrument_commands.find(*first) != nullptr) {
                continue;
            }
            const std::optional<std::string_view> second = cursor.next_token();
            const bool priority =
                second && second->find_first_not_of("0123456789") == std::string_view::npos;
            ++(priority ? with_priority : without_priority);
            continue;
        }
        const bool track_word = reads_as_note(*first) || track_commands.find(*first) != nullptr;
        const bool instrument_word = instrument_commands.find(*first) != nullptr;
        if (track_word != instrument_word) {
            ++(track_word ? track_words : instrument_words);
        }
    }
    if (track_words > instrument_words) {
        return SourceKind::track;
    }
    if (instrument_words > track_words) {
        return with_priority > without_priority ? SourceKind::sfx : SourceKind::instruments;
    }
    return std::nullopt;
}

namespace {

// The bytes at the start of the source `name`: from the run's texts where it reads the
// source from them, else from its file.
std::optional<std::string> source_start(const Run& run, const std::string& name) {
    if (run.texts != nullptr) {
        if (const auto text = run.texts->find(name); text != run.texts->end()) {
            return text->second.substr(0, kSampleSize);
        }
    }
    return file_start(name);
}

}  // namespace

bool explain_failed_source(const Run& run, const std::string& name, SourceKind kind) {
    Reporter& reporter = run.reporter;
    if (!reporter.goes_on()) {
        return false;
    }
    const std::optional<std::string> bytes = source_start(run, name);
    if (!bytes) {
        return false;
    }
    const SourcePlace place{name, 0};
    if (const std::optional<std::string_view> encoding = wide_encoding(*bytes)) {
        reporter.note_at(place, msg::wide_text, {*encoding});
        return true;
    }
    if (cr_line_ends(*bytes)) {
        reporter.note_at(place, msg::cr_line_ends);
        return true;
    }
    const std::optional<SourceKind> looks = kind_of_text(*bytes);
    if (!looks || *looks == kind) {
        return false;
    }
    switch (*looks) {
        case SourceKind::track:
            reporter.note_at(place, msg::reads_like_track_source);
            break;
        case SourceKind::instruments:
            reporter.note_at(place, msg::reads_like_instrument_source);
            break;
        case SourceKind::sfx:
            reporter.note_at(place, msg::reads_like_sfx_source);
            break;
    }
    return true;
}
