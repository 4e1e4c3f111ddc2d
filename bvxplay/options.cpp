/*
 * Turns the argument list into a CommandLine. read_options splits the arguments by the kOptions
 * table, the form of messages is applied next so that later reports already use it, and apply then
 * stores the given options one by one in the settings. A wrong option or value goes through fail,
 * which adds the usage line, and the caller gets nullopt. A request for help or the version
 * returns before the image argument is looked for; otherwise exactly one argument has to remain,
 * the image.
 */
#include "text/options.h"

#include <array>
#include <cctype>
#include <cstdlib>

#include "bvxplay/bvxplay.h"
#include "bvxplay/messages.h"
#include "files/output_name.h"
#include "text/nearest_name.h"

namespace bvxplay {

namespace {

// The rows in the order --help lists them; the enumerators name them.
enum Row : std::size_t {
    output,
    midi_file,
    no_wav,
    events,
    symbols,
    tick_rate,
    sample_rate,
    tracks,
    length,
    messages,
    help,
    version
};

// Row indexes this table, so an entry and its enumerator must stand at the same position:
// tick_rate is 5, and so is "tick-rate". apply casts the row of a given option straight to Row, so
// an entry moved here alone would store values under the wrong option. A letter of '\0' means that
// there is no short form, and option_hint passes over it.
constexpr std::array<OptionInfo, 12> kOptions = {{
    {"output", 'o', "FILE", &play_msg::option_output, false},
    {"midi", '\0', "FILE", &play_msg::option_midi, false},
    {"no-wav", '\0', "", &play_msg::option_no_wav, false},
    {"events", '\0', "", &play_msg::option_events, false},
    {"symbols", '\0', "FILE", &play_msg::option_symbols, false},
    {"tick-rate", '\0', "HZ", &play_msg::option_tick_rate, false},
    {"sample-rate", '\0', "HZ", &play_msg::option_sample_rate, false},
    {"tracks", '\0', "LIST", &play_msg::option_tracks, false},
    {"length", '\0', "SECONDS", &play_msg::option_length, false},
    {"messages", '\0', "FORM", &play_msg::option_messages, false},
    {"help", 'h', "", &play_msg::option_help, true},
    {"version", '\0', "", &play_msg::option_version, true},
}};

// The option an unknown argument probably meant, as a hint.
std::string option_hint(std::string_view argument) {
    // Only the name is compared: "--tik-rate=50" is looked up as "--tik-rate". Without a '=', find
    // gives npos and substr keeps the whole argument.
    NearestName nearest(argument.substr(0, argument.find('=')));
    for (const OptionInfo& option : kOptions) {
        nearest.consider("--" + std::string(option.long_name));
        if (option.letter != '\0') {
            nearest.consider(std::string{'-', option.letter});
        }
    }
    return nearest.hint();
}

// Reports the message and the usage line. The result is false in all cases, so that apply can
// report and refuse in one return statement. For unknown_option the first value must be the
// argument itself, since the hint is made from it.
bool fail(Reporter& reporter, const Message& message,
          std::initializer_list<std::string_view> values) {
    // The message is recognized by its address, not its text, so callers have to pass the play_msg
    // object itself and not a copy.
    const bool unknown = &message == &play_msg::unknown_option && reporter.wants_hints();
    reporter.report({}, message, values, unknown ? option_hint(*values.begin()) : std::string());
    reporter.report({}, play_msg::usage);
    return false;
}

// A decimal number within [low, high]; none otherwise (a hexadecimal one among them,
// which strtod would read).
std::optional<double> decimal_number(const std::string& text, double low, double high) {
    // The first character rules out signs, blanks, "inf" and "nan", and the set of characters
    // rules out the x of "0x10". So "1e3" and ".5" go on to strtod, while "+5" stops here.
    if (text.empty() ||
        (std::isdigit(static_cast<unsigned char>(text[0])) == 0 && text[0] != '.') ||
        text.find_first_not_of("0123456789.eE+-") != std::string::npos) {
        return std::nullopt;
    }
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // strtod must have used the whole text: "1.5.2" stops at the second point and "." converts
    // nothing, so both fail. The bounds are tested in negated form so that a NaN would fail too; a
    // number too large for a double comes back as infinity and fails the upper one.
    if (end != text.c_str() + text.size() || !(value >= low) || !(value <= high)) {
        return std::nullopt;
    }
    return value;
}

// "0,2": the tracks named sound, the others not.
std::optional<std::array<bool, kMaxTracks>> track_list(std::string_view text) {
    // All tracks start as silent, and each number read switches one on; a number given twice
    // changes nothing more.
    std::array<bool, kMaxTracks> sounding{};
    for (;;) {
        const std::size_t comma = text.find(',');
        const std::string_view number = text.substr(0, comma);
        // Each piece has to be a single digit below kMaxTracks. An empty piece has size 0, so
        // "0,,2", "0," and an empty list are refused.
        if (number.size() != 1 || number[0] < '0' || number[0] >= '0' + int{kMaxTracks}) {
            return std::nullopt;
        }
        sounding[static_cast<std::size_t>(number[0] - '0')] = true;
        if (comma == std::string_view::npos) {
            return sounding;
        }
        // Drops the piece and its comma: "0,2" becomes "2", which has no comma, so the next round
        // sets track 2 and returns.
        text.remove_prefix(comma + 1);
    }
}

// Applies one option; false after reporting its value.
bool apply(const GivenOption& option, CommandLine& line, std::optional<std::string>& wav,
           Reporter& reporter) {
    Settings& settings = line.settings;
    // Gives the number and list options one way to refuse a value: it names the argument as given
    // and the values wanted, and returns the false that apply passes on.
    const auto out_of_range = [&](std::string_view wanted) {
        return fail(reporter, play_msg::option_out_of_range, {option.argument, wanted});
    };
    switch (static_cast<Row>(option.row)) {
        case output:
            wav = option.value;
            return true;
        case midi_file:
            settings.midi = option.value;
            return true;
        case no_wav:
            settings.write_wav = false;
            return true;
        case events:
            settings.events = true;
            return true;
        case symbols:
            settings.symbols = option.value;
            return true;
        case tick_rate: {
            const std::optional<double> hz = decimal_number(option.value, 1, 1000);
            if (!hz) {
                return out_of_range("a number from 1 to 1000");
            }
            settings.tick_rate = *hz;
            return true;
        }
        case sample_rate: {
            const std::optional<double> hz = decimal_number(option.value, 8000, 192000);
            // The range check comes first and makes the conversion to uint32_t well defined. A
            // fraction is lost in it, so 44100.5 turns into 44100, differs from the value read and
            // is refused.
            if (!hz || *hz != static_cast<double>(static_cast<uint32_t>(*hz))) {
                return out_of_range("a whole number from 8000 to 192000");
            }
            settings.sample_rate = static_cast<uint32_t>(*hz);
            return true;
        }
        case tracks: {
            const std::optional<std::array<bool, kMaxTracks>> list = track_list(option.value);
            if (!list) {
                return out_of_range("track numbers 0 to 3 separated by commas, such as 0,2");
            }
            settings.sounding = *list;
            return true;
        }
        case length: {
            const std::optional<double> seconds = decimal_number(option.value, 0, kMaxLength);
            if (!seconds) {
                return out_of_range("a number of seconds from 0 to 3600");
            }
            settings.length = *seconds;
            return true;
        }
        case help:
            line.help = true;
            return true;
        case version:
            line.version = true;
            return true;
        // Nothing is left to do, because read_command_line has passed this row to
        // apply_message_forms before it applies any option.
        case messages:
            return true;
    }
    return true;
}

}  // namespace

std::optional<CommandLine> read_command_line(const std::vector<std::string>& args,
                                             Reporter& reporter) {
    Expected<OptionsRead, OptionProblem> read = read_options(args, kOptions);
    // After a failed read, the options given before the bad one still count, so a form of messages
    // among them shapes the report of that failure.
    const std::vector<GivenOption>& given = read ? read->given : read.error().given_before;
    // This has to come before the test of `read` below, which reports in whatever form is set by
    // then.
    if (const std::optional<std::string> unknown = apply_message_forms(given, messages, reporter)) {
        fail(reporter, play_msg::unknown_option, {*unknown});
        return std::nullopt;
    }
    if (!read) {
        fail(reporter,
             read.error().needs_value ? play_msg::option_needs_value : play_msg::unknown_option,
             {read.error().argument});
        return std::nullopt;
    }
    CommandLine line;
    // Kept apart from the settings until the image is known, because the default name is derived
    // from the image's.
    std::optional<std::string> wav;
    for (const GivenOption& option : read->given) {
        if (!apply(option, line, wav, reporter)) {
            return std::nullopt;
        }
    }
    // Neither answer needs an image, so the count of arguments isn't checked and the image and WAV
    // names stay unset. The options have all been applied by now, so a bad value is refused even
    // beside --help.
    if (line.help || line.version) {
        return line;
    }
    if (read->arguments.size() != 1) {
        reporter.report({}, play_msg::usage);
        return std::nullopt;
    }
    Settings& settings = line.settings;
    settings.image = read->arguments[0];
    // A name given with --output wins over the derived one. The name is filled in even with
    // --no-wav; preview then leaves it out of the outputs.
    settings.wav = wav ? *wav : replace_extension(settings.image, "wav");
    return line;
}

std::string options_help() {
    return options_help(kOptions);
}

}  // namespace bvxplay
