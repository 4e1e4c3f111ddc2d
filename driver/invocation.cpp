/*
 * Turns the arguments left beside the options into one run's mode, base address, sources and
 * outputs. The number of arguments alone picks the mode: two mean sfx, four to seven mean music
 * with one to four tracks. Reading stops at the first error, after reporting it.
 */
#include "driver/invocation.h"

#include <algorithm>
#include <cctype>

#include "files/output_name.h"
#include "report/messages.h"
#include "text/base_address.h"

std::vector<std::string> Invocation::output_names() const {
    std::vector<std::string> names;
    if (sfx_mode()) {
        names = {replace_extension(instrument_source, "equ"),
                 replace_extension(instrument_source, "sfx")};
    } else {
        names = {image};
    }
    for (const std::optional<std::string>& extra : {options.listing, options.symbols}) {
        if (extra) {
            names.push_back(*extra);
        }
    }
    return names;
}

// The instrument source is element 0, so the first track is element 1.
std::vector<std::string> Invocation::source_names() const {
    std::vector<std::string> names{instrument_source};
    names.insert(names.end(), tracks.begin(), tracks.end());
    return names;
}

namespace {

// A decimal base address with a leading zero or of fewer than four digits is what the
// shell leaves of an unquoted hexadecimal one: '$4000' becomes '000', '$1400' '400'.
// A plain 0 is a base address of its own.
bool shell_remnant(std::string_view written) {
    // A prefix, a sign or a point makes this false, so '$400' and '-5' are not taken for remnants.
    const bool digits =
        !written.empty() && written.find_first_not_of("0123456789") == std::string_view::npos;
    // '0400' and '400' count as remnants, '4096' does not.
    return digits && written != "0" && (written[0] == '0' || written.size() < 4);
}

}  // namespace

std::optional<Invocation> read_invocation(OptionsAndArguments line, Reporter& reporter) {
    const std::vector<std::string>& args = line.arguments;
    if (args.size() != 2 && (args.size() < 4 || args.size() > 7)) {
        // The usage text; the one-line forms also say what was wrong with the count.
        const auto option = std::find_if(
            args.begin() + (args.empty() ? 0 : 1), args.end(), [](const std::string& arg) {
                return arg.starts_with("--") ||
                       (arg.size() > 1 && arg[0] == '-' &&
                        std::isalpha(static_cast<unsigned char>(arg[1])) != 0);
            });
        if (option != args.end()) {
            reporter.report({}, msg::option_after_base, {*option, msg::kUsageRecord});
        } else {
            reporter.report({}, msg::wrong_argument_count,
                            {std::to_string(args.size()), msg::kUsageRecord});
        }
        return std::nullopt;
    }
    Invocation invocation;
    invocation.mode = args.size() == 2 ? Invocation::Mode::sfx : Invocation::Mode::music;
    reporter.report({}, invocation.sfx_mode() ? msg::sfx_mode : msg::music_mode);
    const std::optional<uint16_t> base = parse_base_address(args[0]);
    if (!base) {
        reporter.report({}, msg::invalid_base_address, {args[0]});
        return std::nullopt;
    }
    // Only a warning: '000' is still a valid address, 0, and the run goes on with it.
    if (reporter.warns(Warning::base_address) && shell_remnant(args[0])) {
        reporter.report({}, msg::base_address_unquoted, {args[0]});
    }
    invocation.base_address = *base;
    if (invocation.sfx_mode()) {
        invocation.instrument_source = args[1];
    } else {
        // Three fixed places, then the tracks; the count check above ensures that at least one
        // track is there.
        invocation.image = args[1];
        invocation.instrument_source = args[2];
        invocation.tracks.assign(args.begin() + 3, args.end());
    }
    invocation.options = std::move(line.options);
    return invocation;
}
