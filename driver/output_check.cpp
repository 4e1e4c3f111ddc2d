#include <filesystem>

#include "driver/run.h"
#include "io/messages.h"
#include "io/output_name.h"

namespace fs = std::filesystem;

namespace {

// True when both names exist and are one file: other spellings, hard links and
// symbolic links included.
bool same_existing_file(const std::string& a, const std::string& b) {
    std::error_code error;
    return fs::equivalent(a, b, error) && !error;
}

}  // namespace

std::vector<std::string> output_names(const std::vector<std::string>& args) {
    if (args.size() == 2) {
        return {replace_extension(args[1], "equ"), replace_extension(args[1], "sfx")};
    }
    return {args[1]};
}

std::vector<std::string> source_names(const std::vector<std::string>& args) {
    return std::vector<std::string>(args.begin() + (args.size() == 2 ? 1 : 2), args.end());
}

bool outputs_spare_sources(const std::vector<std::string>& outputs,
                           const std::vector<std::string>& sources, Reporter& reporter) {
    for (const std::string& output : outputs) {
        for (const std::string& source : sources) {
            if (same_existing_file(output, source)) {
                reporter.report(msg::output_overwrites_source, {output});
                return false;
            }
        }
    }
    for (std::size_t later = 1; later < outputs.size(); ++later) {
        for (std::size_t earlier = 0; earlier < later; ++earlier) {
            if (outputs[later] == outputs[earlier] ||
                same_existing_file(outputs[later], outputs[earlier])) {
                reporter.report(msg::outputs_name_one_file, {outputs[later]});
                return false;
            }
        }
    }
    return true;
}
