#include <fstream>
#include <optional>
#include <sstream>

#include "bvxdis/disassembler.h"
#include "driver/driver.h"
#include "driver/exit_status.h"

namespace {

constexpr std::string_view kUsage =
    "Usage:\nbvxdis FILE.sfx [FILE.equ]\nbvxdis --source FILE.sfx [FILE.equ]\nbvxdis FILE.mus\n";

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

int fail(Console& console, const std::string& message) {
    console.error("Error- " + message + "\n");
    return kExitFailure;
}

}  // namespace

int run_bvxdis(const std::vector<std::string>& args, Console& console) {
    const bool as_source = !args.empty() && args[0] == "--source";
    const std::vector<std::string> files(args.begin() + (as_source ? 1 : 0), args.end());
    if (files.empty() || files.size() > 2 || (ends_with(files[0], ".mus") && files.size() > 1) ||
        (as_source && ends_with(files[0], ".mus"))) {
        console.error(kUsage);
        return kExitFailure;
    }
    const std::string& binary_name = files[0];
    const std::optional<std::string> binary = read_whole(binary_name);
    if (!binary) {
        return fail(console, "Can't open " + binary_name);
    }
    const std::vector<uint8_t> bytes(binary->begin(), binary->end());
    std::string listing;
    try {
        if (ends_with(binary_name, ".mus")) {
            listing = disassemble_music(bytes);
        } else {
            const std::string equates_name =
                files.size() == 2 ? files[1] : replace_extension(binary_name, "equ");
            const std::optional<std::string> equates_text = read_whole(equates_name);
            if (!equates_text) {
                return fail(console, "Can't open " + equates_name);
            }
            Equates equates;
            try {
                equates = parse_equates(*equates_text);
            } catch (const DisassemblyError& error) {
                return fail(console, std::string(error.what()) + " of " + equates_name);
            }
            listing = disassemble_sfx(bytes, equates, as_source);
        }
    } catch (const DisassemblyError& error) {
        return fail(console, std::string(error.what()) + " at offset " +
                                 std::to_string(error.offset) + " in " + binary_name);
    }
    console.progress(listing);
    return kExitSuccess;
}
