#include <cerrno>
#include <cstring>
#include <filesystem>

#include "bvxmidi/bvxmidi.h"
#include "bvxmidi/messages.h"
#include "files/output_file.h"
#include "files/output_report.h"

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

namespace {

const OutputTexts kOutputTexts{
    .unresolvable = &bvxmidi_msg::output_unresolvable,
    .overwrites_source = &bvxmidi_msg::output_overwrites_input,
    .same_file = &bvxmidi_msg::outputs_name_one_file,
    .another_users = &bvxmidi_msg::output_of_another_user,
    .cant_make_beside = &bvxmidi_msg::cant_make_beside_output,
    .cant_write = &bvxmidi_msg::couldnt_write_output,
    .cant_keep_earlier = &bvxmidi_msg::cant_keep_earlier_output,
    .no_longer_file = &bvxmidi_msg::output_no_longer_file,
    .cant_put_in_place = &bvxmidi_msg::cant_put_output_in_place,
};

// The output directory, made with its parents when missing; false after saying why not.
bool make_output_dir(const std::string& dir, Reporter& reporter) {
    std::error_code failed;
    if (std::filesystem::is_directory(dir, failed)) {
        return true;
    }
    if (std::filesystem::exists(dir, failed)) {
        reporter.report({dir}, bvxmidi_msg::output_dir_not_directory, {dir});
        return false;
    }
    if (!std::filesystem::create_directories(dir, failed) && failed) {
        reporter.report({dir}, bvxmidi_msg::cant_make_output_dir, {dir, failed.message()});
        return false;
    }
    return true;
}

}  // namespace

bool write_sources(const std::vector<Source>& sources, const Settings& settings,
                   Reporter& reporter) {
    if (!make_output_dir(settings.output_dir, reporter)) {
        return false;
    }
    std::vector<std::string> names;
    std::vector<std::string_view> texts;
    for (const Source& source : sources) {
        names.push_back(source.path);
        texts.push_back(source.text);
    }
    std::vector<std::string> inputs = {settings.midi_file};
    if (settings.instruments_file) {
        inputs.push_back(*settings.instruments_file);
    }
    Expected<OutputSet, OutputProblem> outputs = OutputSet::prepare(names, inputs);
    if (!outputs) {
        report_output_problem(reporter, outputs.error(), kOutputTexts);
        return false;
    }
    for (std::size_t i = 0; i < outputs->size() && !settings.force; ++i) {
        if (outputs->target(i).kind != OutputTarget::Kind::absent) {
            reporter.report({names[i]}, bvxmidi_msg::output_exists, {names[i]});
            return false;
        }
    }
    if (const std::optional<OutputProblem> problem = outputs->write_all(texts)) {
        report_output_problem(reporter, *problem, kOutputTexts);
        reporter.report({}, bvxmidi_msg::couldnt_write_sources);
        return false;
    }
    return true;
}

}  // namespace bvxmidi
