#include <cerrno>
#include <cstring>
#include <fstream>
#include <string_view>

#include "driver/run.h"
#include "files/source_file.h"
#include "report/messages.h"
#include "report/utf8.h"

namespace {

// True when the regular file `path` reads as a source: UTF-8 text without a NUL byte
// with a line that holds only "{", as every definition and block has.
bool reads_as_source(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string text;
    char piece[1 << 14];
    while (in.read(piece, sizeof piece) || in.gcount() > 0) {
        const std::string_view got(piece, static_cast<std::size_t>(in.gcount()));
        text += got;
        if (text.size() > kMaxSourceSize || got.find('\0') != std::string_view::npos) {
            return false;
        }
    }
    if (!is_utf8(text)) {
        return false;
    }
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        end = end == std::string::npos ? text.size() : end;
        const std::string_view line = std::string_view(text).substr(at, end - at);
        const std::size_t first = line.find_first_not_of(" \t\r");
        if (first != std::string_view::npos && line[first] == '{' &&
            line.find_first_not_of(" \t\r", first + 1) == std::string_view::npos) {
            return true;
        }
        at = end + 1;
    }
    return false;
}

}  // namespace

std::optional<std::vector<OutputTarget>> check_outputs(const Invocation& invocation,
                                                       Reporter& reporter) {
    const std::vector<std::string> outputs = invocation.output_names();
    const std::vector<std::string> sources = invocation.source_names();
    std::vector<OutputTarget> targets;
    for (const std::string& output : outputs) {
        std::optional<OutputTarget> target = resolve_output(output);
        if (!target) {
            reporter.report(msg::output_unresolvable, {output, std::strerror(errno)});
            return std::nullopt;
        }
        targets.push_back(std::move(*target));
    }
    for (const OutputTarget& target : targets) {
        for (const std::string& source : sources) {
            if (is_output_file(target, source)) {
                reporter.report(msg::output_overwrites_source, {target.name});
                return std::nullopt;
            }
        }
    }
    for (std::size_t later = 1; later < targets.size(); ++later) {
        for (std::size_t earlier = 0; earlier < later; ++earlier) {
            if (same_file(targets[later], targets[earlier])) {
                reporter.report(msg::outputs_name_one_file, {targets[later].name});
                return std::nullopt;
            }
        }
    }
    // The image's name where a source's belongs (the output name forgotten, the
    // sources moved up one place) would cost that source.
    if (!invocation.sfx_mode() && targets[0].kind == OutputTarget::Kind::regular &&
        reads_as_source(targets[0].path)) {
        reporter.report(msg::output_holds_source, {targets[0].name});
        return std::nullopt;
    }
    return targets;
}
