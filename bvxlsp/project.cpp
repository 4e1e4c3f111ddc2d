/*
 * Reads the project file into runs and turns a run into the invocation bvxc would make of it.
 * read_project takes the text line by line through split_words and sorts the lines into runs, tick
 * rates and problems, so one bad line doesn't stop the rest. project_invocation then hands a run's
 * words to the compiler's own option reader and makes the file names absolute. Song's kind_of
 * compares names as plain strings, so its callers must pass paths in that same absolute form.
 */
#include "bvxlsp/project.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "bvxlsp/messages.h"
#include "bvxlsp/positions.h"
#include "driver/options.h"
#include "report/messages.h"

std::optional<std::vector<std::string>> split_words(std::string_view line) {
    std::vector<std::string> words;
    std::string word;
    bool in_word = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            if (in_word) {
                words.push_back(std::move(word));
                // A moved-from string holds an unspecified value, so it is cleared before the next
                // word.
                word.clear();
                in_word = false;
            }
            continue;
        }
        in_word = true;
        if (c == '\\' && i + 1 < line.size()) {
            word += line[++i];
        } else if (c == '\'') {
            const std::size_t end = line.find('\'', i + 1);
            if (end == std::string_view::npos) {
                return std::nullopt;
            }
            // Quoted text joins the word around it: a'b c'd is the one word "ab cd".
            word.append(line.substr(i + 1, end - i - 1));
            i = end;
        } else if (c == '"') {
            std::size_t j = i + 1;
            for (; j < line.size() && line[j] != '"'; ++j) {
                // Inside double quotes a backslash is dropped only before a quote, a backslash or
                // a dollar sign; before anything else it stays in the word.
                if (line[j] == '\\' && j + 1 < line.size() &&
                    (line[j + 1] == '"' || line[j + 1] == '\\' || line[j + 1] == '$')) {
                    ++j;
                }
                word += line[j];
            }
            if (j >= line.size()) {
                return std::nullopt;
            }
            i = j;
        } else {
            word += c;
        }
    }
    if (in_word) {
        words.push_back(std::move(word));
    }
    return words;
}

Project read_project(const std::string& path, std::string_view text) {
    Project project;
    project.path = path;
    project.folder = std::filesystem::path(path).parent_path().string();
    double tick_rate = kDefaultTickRate;
    int64_t number = 0;
    while (!text.empty()) {
        ++number;
        const std::string_view line = take_line(text);
        std::optional<std::vector<std::string>> words = split_words(line);
        if (!words) {
            project.problems.push_back({number, message_text(lsp_msg::open_quote, {})});
            continue;
        }
        if (words->empty() || words->front().starts_with('#')) {
            continue;
        }
        const std::string& first = words->front();
        if (first == "tick-rate") {
            char* after = nullptr;
            const double rate = words->size() == 2 ? std::strtod((*words)[1].c_str(), &after) : 0;
            // The count is tested first, since `after` is still null when strtod didn't run. The
            // range is a negated test so that NaN is refused too; an empty quoted word reads as 0
            // and fails it.
            if (words->size() != 2 || *after != '\0' || !(rate > 0 && rate <= 100000)) {
                project.problems.push_back({number, message_text(lsp_msg::bad_tick_rate, {})});
                continue;
            }
            tick_rate = rate;
            continue;
        }
        if (first != "bvxc" && !first.ends_with("/bvxc")) {
            project.problems.push_back({number, message_text(lsp_msg::not_a_run, {first})});
            continue;
        }
        words->erase(words->begin());
        // A run takes the rate set last above it: with tick-rate 50, a run, tick-rate 100 and a
        // second run, the runs get 50 and 100.
        project.runs.push_back({number, std::move(*words), tick_rate});
    }
    return project;
}

std::vector<std::string> Song::sources() const {
    return invocation.source_names();
}

std::optional<SourceKind> Song::kind_of(std::string_view path) const {
    if (invocation.instrument_source == path) {
        return invocation.sfx_mode() ? SourceKind::sfx : SourceKind::instruments;
    }
    for (const std::string& track : invocation.tracks) {
        if (track == path) {
            return SourceKind::track;
        }
    }
    return std::nullopt;
}

std::string absolute_name(const std::string& folder, const std::string& name) {
    std::filesystem::path path(name);
    if (path.is_relative()) {
        path = std::filesystem::path(folder) / path;
    }
    // Works on the text of the path alone, so the file need not exist: ../lib/a against /w/song
    // gives /w/lib/a.
    return path.lexically_normal().string();
}

std::optional<Invocation> project_invocation(const ProjectRun& run, const std::string& folder,
                                             std::string& problem) {
    // bvxc's own reading of its command line, its messages kept as one-line records.
    char* text = nullptr;
    std::size_t size = 0;
    std::FILE* messages = open_memstream(&text, &size);
    if (messages == nullptr) {
        problem = message_text(lsp_msg::no_memory, {});
        return std::nullopt;
    }
    std::optional<Invocation> invocation;
    {
        Reporter reporter(messages, messages, "bvxc", &msg::stopped_after_errors);
        std::vector<std::string> arguments{"--messages=gnu"};
        arguments.insert(arguments.end(), run.arguments.begin(), run.arguments.end());
        std::optional<OptionsAndArguments> line = parse_command_line(arguments, reporter);
        // A line that asks for help or the version makes no invocation and so ends as a problem
        // below.
        if (line && !line->options.help && !line->options.version) {
            invocation = read_invocation(std::move(*line), reporter);
        }
        reporter.flush();
    }
    // The buffer and its size are sure only after the close, and the reporter that writes to the
    // stream must be gone by then. The buffer is the caller's to free, so its text is copied
    // first.
    std::fclose(messages);
    std::string said(text != nullptr ? text : "", size);
    std::free(text);
    if (!invocation) {
        // The first record, without the program's name before it.
        said = said.substr(0, said.find('\n'));
        if (said.starts_with("bvxc: ")) {
            said.erase(0, 6);
        }
        problem = said.empty() ? message_text(lsp_msg::no_build, {}) : said;
        return std::nullopt;
    }
    const auto made_absolute = [&folder](std::string& name) { name = absolute_name(folder, name); };
    made_absolute(invocation->instrument_source);
    // An empty name would turn into the folder's own path, so it is left empty.
    if (!invocation->image.empty()) {
        made_absolute(invocation->image);
    }
    for (std::string& track : invocation->tracks) {
        made_absolute(track);
    }
    // Pointers let the loop change both options in place; one that isn't set stays unset.
    for (std::optional<std::string>* output :
         {&invocation->options.listing, &invocation->options.symbols}) {
        if (*output) {
            made_absolute(**output);
        }
    }
    return invocation;
}
