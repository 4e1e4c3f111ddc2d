#include <cerrno>
#include <cstring>
#include <filesystem>

#include "bvxmidi/bvxmidi.h"
#include "bvxmidi/messages.h"
#include "files/file_system.h"
#include "files/output_file.h"

namespace bvxmidi {

namespace {

// A word as a POSIX shell reads it back: as it is when it holds only safe characters
// and no quotes are asked for, else in single quotes.
std::string shell_word(std::string_view word, bool quote = false) {
    const bool plain = !quote && !word.empty() &&
                       word.find_first_not_of(
                           "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                           "0123456789_./+-,:=@%") == std::string_view::npos;
    if (plain) {
        return std::string(word);
    }
    std::string quoted = "'";
    for (const char c : word) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

}  // namespace

// The output `file` under `dir`, as messages name it: the file alone in the current
// directory.
std::string in_directory(const std::string& dir, const std::string& file) {
    return dir == "." ? file : (std::filesystem::path(dir) / file).string();
}

// The instrument source as the printed command names it, run from the output directory.
std::string instruments_from_output_dir(const std::string& file, const std::string& dir) {
    const std::filesystem::path path(file);
    if (path.is_absolute() || dir == ".") {
        return file;
    }
    std::error_code failed;
    const std::filesystem::path from = std::filesystem::absolute(dir, failed);
    const std::filesystem::path to = std::filesystem::absolute(path, failed);
    return failed ? file : to.lexically_proximate(from).string();
}

std::string build_command(const Settings& settings, std::string_view name,
                          std::string_view instruments, const std::vector<std::string>& tracks) {
    // The base address always in quotes: the shell reads a '$' of its own.
    std::string command = "bvxc " + shell_word(settings.base_text, true) + " " +
                          shell_word(std::string(name) + ".mus") + " " + shell_word(instruments);
    for (const std::string& track : tracks) {
        command += " " + shell_word(track);
    }
    return command;
}

bool write_sources(const std::vector<Source>& sources, const Settings& settings,
                   Reporter& reporter) {
    std::vector<OutputTarget> targets;
    for (const Source& source : sources) {
        std::optional<OutputTarget> target = resolve_output(source.path);
        if (!target) {
            reporter.report(bvxmidi_msg::output_unresolvable, {source.path, std::strerror(errno)});
            return false;
        }
        std::vector<std::string> inputs = {settings.midi_file};
        if (settings.instruments_file) {
            inputs.push_back(*settings.instruments_file);
        }
        for (const std::string& input : inputs) {
            if (is_output_file(*target, input)) {
                reporter.report(bvxmidi_msg::output_overwrites_input, {source.path});
                return false;
            }
        }
        if (target->kind != OutputTarget::Kind::absent && !settings.force) {
            reporter.report(bvxmidi_msg::output_exists, {source.path});
            return false;
        }
        targets.push_back(std::move(*target));
    }
    OutputSet outputs(system_file_system());
    for (std::size_t i = 0; i < sources.size(); ++i) {
        std::string beside_failure;
        OutputFile* file =
            outputs.create(targets[i], {&bvxmidi_msg::couldnt_write_sources}, beside_failure);
        if (!beside_failure.empty()) {
            reporter.report(bvxmidi_msg::cant_make_beside_output, {sources[i].path, beside_failure});
        }
        if (file == nullptr || !file->write(sources[i].text) || !file->close()) {
            const int error = file == nullptr ? outputs.create_error() : file->error();
            reporter.report(bvxmidi_msg::couldnt_write_output,
                            {sources[i].path, std::strerror(error != 0 ? error : EIO)});
            reporter.report(bvxmidi_msg::couldnt_write_sources);
            return false;
        }
    }
    if (const OutputFile* failed = outputs.commit()) {
        for (const Message* line : failed->failure()) {
            reporter.report(*line);
        }
        return false;
    }
    return true;
}

}  // namespace bvxmidi
