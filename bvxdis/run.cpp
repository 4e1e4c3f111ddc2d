#include <fstream>
#include <optional>
#include <sstream>

#include "bvxdis/disassembler.h"
#include "bvxdis/messages.h"
#include "io/exit_status.h"
#include "io/output_name.h"

namespace {

std::optional<std::string> read_whole(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) {
        return std::nullopt;
    }
    return text.str();
}

bool ends_with(const std::string& text, std::string_view end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

int fail(Reporter& reporter, const Message& message,
         std::initializer_list<std::string_view> values) {
    reporter.report(message, values);
    return kExitFailure;
}

}  // namespace

int run_bvxdis(const std::vector<std::string>& args, Reporter& reporter) {
    const bool as_source = !args.empty() && args[0] == "--source";
    const std::vector<std::string> files(args.begin() + (as_source ? 1 : 0), args.end());
    if (files.empty() || files.size() > 2 || (ends_with(files[0], ".mus") && files.size() > 1) ||
        (as_source && ends_with(files[0], ".mus"))) {
        reporter.report(dis_msg::usage);
        return kExitFailure;
    }
    const std::string& binary_name = files[0];
    const std::optional<std::string> binary = read_whole(binary_name);
    if (!binary) {
        return fail(reporter, dis_msg::cant_open, {binary_name});
    }
    const std::vector<uint8_t> bytes(binary->begin(), binary->end());
    Decoded<std::string> listing = std::string();
    if (ends_with(binary_name, ".mus")) {
        listing = disassemble_music(bytes);
    } else {
        const std::string equates_name =
            files.size() == 2 ? files[1] : replace_extension(binary_name, "equ");
        const std::optional<std::string> equates_text = read_whole(equates_name);
        if (!equates_text) {
            return fail(reporter, dis_msg::cant_open, {equates_name});
        }
        const Decoded<Equates> equates = parse_equates(*equates_text);
        if (!equates) {
            return fail(reporter, dis_msg::bad_equates, {equates.error().reason, equates_name});
        }
        listing = disassemble_sfx(bytes, *equates, as_source);
    }
    if (!listing) {
        return fail(reporter, dis_msg::bad_binary,
                    {listing.error().reason, std::to_string(listing.error().offset), binary_name});
    }
    reporter.report(dis_msg::listing, {*listing});
    return kExitSuccess;
}
