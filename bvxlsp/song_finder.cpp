/*
 * Decides which song a source is checked in. find_song looks upward for a project file and takes
 * the first of its runs that reads the source; failing that, assumed_song guesses the source's
 * kind from its text and makes up an invocation, for a track with the help of the instrument
 * sources in its folder. File contents come through text_of, so an open document's text wins over
 * the file on disk throughout.
 */
#include "bvxlsp/song_finder.h"

#include <filesystem>
#include <fstream>

#include "bvxlsp/messages.h"
#include "bvxlsp/positions.h"
#include "bvxlsp/source_scan.h"
#include "instruments/instrument_commands.h"
#include "text/token_cursor.h"

namespace {

// The most bytes of a file read to tell whether it is an instrument source, and the
// most files of a folder looked at: a check as you type reads no large folder.
constexpr std::uintmax_t kMaxGuessedSize = std::uintmax_t{256} << 10;
// Counts the entries stepped over, whatever they are, so subfolders and skipped files use it up
// too.
constexpr std::size_t kMaxFolderFiles = 256;

std::optional<std::string> text_of(const std::string& path, const SourceTexts& texts) {
    if (const auto open = texts.find(path); open != texts.end()) {
        return open->second;
    }
    std::error_code error;
    // file_size gives the largest uintmax_t when it fails, so a file that vanishes between the two
    // calls is turned away by the size test as well.
    if (!std::filesystem::is_regular_file(path, error) ||
        std::filesystem::file_size(path, error) > kMaxGuessedSize || error) {
        return std::nullopt;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return std::nullopt;
    }
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The project file nearest above `path`, or none.
std::optional<std::string> project_above(const std::string& path, const SourceTexts& texts) {
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    for (;;) {
        const std::string candidate = (folder / kProjectFileName).string();
        std::error_code error;
        // A project file that is open in the editor counts even if it was never saved.
        if (texts.contains(candidate) || std::filesystem::is_regular_file(candidate, error)) {
            return candidate;
        }
        // The parent of a root folder is the root itself, and a relative path shrinks to an empty
        // one; without both tests the loop would not end. For "/a/b/c" the folders tried are
        // "/a/b", "/a" and "/".
        if (folder == folder.parent_path() || folder.empty()) {
            return std::nullopt;
        }
        folder = folder.parent_path();
    }
}

// The kind of source `text` reads like: as the notes of a failed source tell it, else
// by what stands outside braces: header commands before a `{` belong to instrument
// sources only, and effects give their priorities on their name lines. Empty text reads
// as an instrument source.
SourceKind guess_kind(std::string_view text) {
    if (const std::optional<SourceKind> kind = kind_of_text(text)) {
        return *kind;
    }
    bool header = false;
    bool priority = false;
    bool inside = false;
    while (!text.empty()) {
        const std::vector<WordAt> words = line_words(take_line(text));
        if (words.empty()) {
            continue;
        }
        // Just the first word of a line opens or closes a block; a brace further along the line
        // changes nothing here.
        if (is_single(words[0].text, '{') || is_single(words[0].text, '}')) {
            inside = is_single(words[0].text, '{');
        } else if (!inside && instrument_commands.find(words[0].text) != nullptr) {
            // Tested before the priority, so a header command followed by a number is not taken
            // for an effect's name line.
            header = true;
        } else if (!inside && words.size() > 1 &&
                   words[1].text.find_first_not_of("0123456789") == std::string_view::npos) {
            // A line such as "boom 5" outside braces gets here: the source is then read as effects
            // if a header command turns up too, else as a track.
            priority = true;
        }
    }
    if (header) {
        return priority ? SourceKind::sfx : SourceKind::instruments;
    }
    return priority ? SourceKind::track : SourceKind::instruments;
}

// The instrument sources of the folder of `path`, besides it.
std::vector<std::string> folder_instruments(const std::string& path, const SourceTexts& texts) {
    std::vector<std::string> found;
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    std::error_code error;
    std::size_t looked_at = 0;
    // A folder that can't be read sets `error` and ends the loop, which leaves the list empty or
    // short instead of throwing.
    for (std::filesystem::directory_iterator entry(folder, error), end;
         !error && entry != end && looked_at < kMaxFolderFiles;
         entry.increment(error), ++looked_at) {
        const std::string other = entry->path().lexically_normal().string();
        // The names are compared as text, so `path` has to be in the same normal form for the
        // source to be left out of its own list.
        if (other == path || entry->path().filename() == kProjectFileName) {
            continue;
        }
        const std::optional<std::string> text = text_of(other, texts);
        if (text && guess_kind(*text) == SourceKind::instruments) {
            found.push_back(other);
        }
    }
    // A directory is walked in no set order; sorting makes the result the same from call to call.
    std::sort(found.begin(), found.end());
    return found;
}

// Whether the run names which warnings to report; else every one is reported.
bool names_warnings(const ProjectRun& run) {
    for (const std::string& argument : run.arguments) {
        // "-Werror" alone says how warnings count, not which ones to report, so it does not stop
        // the caller from turning them all on.
        if (argument.starts_with("-W") && argument != "-Werror") {
            return true;
        }
    }
    return false;
}

Song assumed_song(const std::string& path, const SourceTexts& texts) {
    Song song;
    const std::string project_name(kProjectFileName);
    const std::optional<std::string> text = text_of(path, texts);
    // A source that can't be read, or is too large for text_of, is judged as empty text.
    const SourceKind kind = guess_kind(text.value_or(""));
    Invocation& invocation = song.invocation;
    invocation.options.warnings.turn_all_on();
    switch (kind) {
        case SourceKind::sfx:
            invocation.mode = Invocation::Mode::sfx;
            invocation.instrument_source = path;
            song.assumed = message_text(lsp_msg::alone_effects, {project_name});
            break;
        case SourceKind::instruments:
            invocation.mode = Invocation::Mode::music;
            invocation.instrument_source = path;
            song.check = SongCheck::instruments_only;
            song.assumed = message_text(lsp_msg::alone_instruments, {project_name});
            break;
        case SourceKind::track: {
            invocation.mode = Invocation::Mode::music;
            invocation.tracks = {path};
            invocation.image = std::filesystem::path(path).replace_extension("mus").string();
            const std::vector<std::string> instruments = folder_instruments(path, texts);
            // One instrument source is an unambiguous choice. With none or several the track is
            // checked without instruments, and the message gives their number.
            if (instruments.size() == 1) {
                invocation.instrument_source = instruments.front();
                song.assumed = message_text(
                    lsp_msg::track_with_folder_instruments,
                    {std::filesystem::path(instruments.front()).filename().string(), project_name});
            } else {
                song.check = SongCheck::tracks_only;
                song.assumed = message_text(lsp_msg::alone_track,
                                            {project_name, std::to_string(instruments.size())});
            }
            break;
        }
    }
    return song;
}

}  // namespace

Song find_song(const std::string& path, const SourceTexts& texts, ProjectFileProblems& project) {
    // Cleared first, so that a caller's earlier findings don't linger when no project file is
    // found.
    project = {};
    if (const std::optional<std::string> found = project_above(path, texts)) {
        // A project file that can't be read is taken as an empty one: it names no run, and the
        // song is assumed.
        const std::optional<std::string> text = text_of(*found, texts);
        Project read = read_project(*found, text.value_or(""));
        project.path = *found;
        project.problems = std::move(read.problems);
        std::optional<Song> named;
        for (const ProjectRun& run : read.runs) {
            std::string problem;
            std::optional<Invocation> invocation = project_invocation(run, read.folder, problem);
            if (!invocation) {
                project.problems.push_back({run.line, problem});
                continue;
            }
            // The first run that reads `path` wins, but the loop goes on, so that the problems of
            // later runs are still collected.
            if (named) {
                continue;
            }
            Song song;
            song.invocation = std::move(*invocation);
            if (!names_warnings(run)) {
                song.invocation.options.warnings.turn_all_on();
            }
            song.tick_rate = run.tick_rate;
            song.project = *found;
            song.project_line = run.line;
            // Having a kind for `path` is what tells that the run reads this source.
            if (song.kind_of(path)) {
                named = std::move(song);
            }
        }
        if (named) {
            return std::move(*named);
        }
    }
    return assumed_song(path, texts);
}
