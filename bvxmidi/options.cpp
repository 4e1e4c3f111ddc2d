#include "text/options.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "bvxmidi/bvxmidi.h"
#include "bvxmidi/messages.h"
#include "text/base_address.h"
#include "text/nearest_name.h"

namespace bvxmidi {

namespace {

// The rows in the order --help lists them; the enumerators name them.
enum Row : std::size_t {
    output_dir,
    name,
    ticks_per_beat,
    tick_rate,
    voice,
    chords,
    transpose,
    instruments,
    map,
    no_calls,
    base,
    force,
    messages,
    help,
    version
};

constexpr std::array<OptionInfo, 15> kOptions = {{
    {"output-dir", 'o', "DIR", &midi_msg::option_output_dir, false},
    {"name", '\0', "NAME", &midi_msg::option_name, false},
    {"ticks-per-beat", '\0', "N", &midi_msg::option_ticks_per_beat, false},
    {"tick-rate", '\0', "HZ", &midi_msg::option_tick_rate, false},
    {"voice", '\0', "WHICH", &midi_msg::option_voice, false},
    {"chords", '\0', "RULE", &midi_msg::option_chords, false},
    {"transpose", '\0', "N", &midi_msg::option_transpose, false},
    {"instruments", '\0', "FILE", &midi_msg::option_instruments, false},
    {"map", '\0', "PROGRAM=NAME", &midi_msg::option_map, false},
    {"no-calls", '\0', "", &midi_msg::option_no_calls, false},
    {"base", '\0', "ADDR", &midi_msg::option_base, false},
    {"force", '\0', "", &midi_msg::option_force, false},
    {"messages", '\0', "FORM", &midi_msg::option_messages, false},
    {"help", 'h', "", &midi_msg::option_help, true},
    {"version", '\0', "", &midi_msg::option_version, true},
}};

// The option an unknown argument probably meant, as a hint.
std::string option_hint(std::string_view argument) {
    const std::string_view written = argument.substr(0, argument.find('='));
    NearestName nearest(written);
    std::vector<std::string> spellings;
    for (const OptionInfo& option : kOptions) {
        spellings.push_back("--" + std::string(option.long_name));
        if (option.letter != '\0') {
            spellings.push_back(std::string{'-', option.letter});
        }
    }
    for (const std::string& spelling : spellings) {
        nearest.consider(spelling);
    }
    return nearest.hint();
}

bool fail(Reporter& reporter, const Message& message,
          std::initializer_list<std::string_view> values) {
    const bool unknown = &message == &midi_msg::unknown_option && reporter.wants_hints();
    reporter.report({}, message, values, unknown ? option_hint(*values.begin()) : std::string());
    reporter.report({}, midi_msg::usage);
    return false;
}

// Sets the last message form given; false after reporting one that is no form.
bool apply_forms(const std::vector<GivenOption>& given, Reporter& reporter) {
    if (const std::optional<std::string> unknown = apply_message_forms(given, messages, reporter)) {
        return fail(reporter, midi_msg::unknown_option, {*unknown});
    }
    return true;
}

// A whole decimal number within [low, high]; none otherwise.
std::optional<int64_t> whole_number(std::string_view text, int64_t low, int64_t high) {
    if (!text.empty() && text[0] == '+') {
        text.remove_prefix(1);
    }
    int64_t value = 0;
    const auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || problem != std::errc() || end != text.data() + text.size() || value < low ||
        value > high) {
        return std::nullopt;
    }
    return value;
}

// A decimal real number above 0 and at most `high`; none otherwise (a hexadecimal
// one among them, which strtod would read).
std::optional<double> rate_number(const std::string& text, double high) {
    if (text.empty() ||
        (std::isdigit(static_cast<unsigned char>(text[0])) == 0 && text[0] != '.') ||
        text.find_first_not_of("0123456789.eE+-") != std::string::npos) {
        return std::nullopt;
    }
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size() || !(value > 0) || !(value <= high)) {
        return std::nullopt;
    }
    return value;
}

std::optional<VoiceRequest> voice_request(const std::string& text) {
    VoiceRequest request;
    request.written = text;
    for (const auto& [prefix, kind, high] :
         {std::tuple{std::string_view("track:"), VoiceRequest::Kind::track, int64_t{65535}},
          std::tuple{std::string_view("channel:"), VoiceRequest::Kind::channel, int64_t{16}}}) {
        if (text.starts_with(prefix)) {
            const std::optional<int64_t> number =
                whole_number(std::string_view(text).substr(prefix.size()), 1, high);
            if (!number) {
                return std::nullopt;
            }
            request.kind = kind;
            request.number = static_cast<uint32_t>(*number);
            return request;
        }
    }
    request.kind = VoiceRequest::Kind::name;
    request.name = text;
    return request;
}

std::optional<ProgramName> program_name(const std::string& text) {
    const std::size_t equals = text.find('=');
    if (equals == std::string::npos) {
        return std::nullopt;
    }
    const std::optional<int64_t> program =
        whole_number(std::string_view(text).substr(0, equals), 1, 128);
    const std::string name = text.substr(equals + 1);
    if (!program || !is_label(name)) {
        return std::nullopt;
    }
    return ProgramName{static_cast<int>(*program - 1), name};
}

// Applies one option; false after reporting its value.
bool apply(GivenOption& option, CommandLine& line, Reporter& reporter) {
    Settings& settings = line.settings;
    const auto out_of_range = [&](std::string_view wanted) {
        return fail(reporter, midi_msg::option_out_of_range, {option.argument, wanted});
    };
    switch (static_cast<Row>(option.row)) {
        case output_dir:
            settings.output_dir = option.value;
            return true;
        case name:
            if (!is_label(option.value)) {
                return fail(reporter, midi_msg::option_value_no_label, {option.argument});
            }
            settings.name = option.value;
            return true;
        case ticks_per_beat: {
            const std::optional<int64_t> n = whole_number(option.value, 1, 65535);
            if (!n) {
                return out_of_range("a whole number from 1 to 65535");
            }
            settings.ticks_per_beat = static_cast<uint32_t>(*n);
            return true;
        }
        case tick_rate: {
            const std::optional<double> hz = rate_number(option.value, 100000);
            if (!hz) {
                return out_of_range("a number above 0, at most 100000");
            }
            settings.tick_rate = *hz;
            return true;
        }
        case voice: {
            std::optional<VoiceRequest> request = voice_request(option.value);
            if (!request) {
                return out_of_range("track:1 to track:65535, channel:1 to channel:16, or a name");
            }
            if (settings.voices.size() == kMaxVoices) {
                return fail(reporter, midi_msg::too_many_voices, {option.argument});
            }
            settings.voices.push_back(std::move(*request));
            return true;
        }
        case chords:
            if (option.value != "highest" && option.value != "lowest") {
                return out_of_range("highest or lowest");
            }
            settings.chords = option.value == "highest" ? ChordRule::highest : ChordRule::lowest;
            return true;
        case transpose: {
            const std::optional<int64_t> n = whole_number(option.value, -127, 127);
            if (!n) {
                return out_of_range("a whole number from -127 to 127");
            }
            settings.transpose = static_cast<int>(*n);
            return true;
        }
        case instruments:
            settings.instruments_file = option.value;
            return true;
        case map: {
            std::optional<ProgramName> mapping = program_name(option.value);
            if (!mapping) {
                return out_of_range("PROGRAM=NAME, PROGRAM from 1 to 128, NAME a label");
            }
            settings.map.push_back(std::move(*mapping));
            return true;
        }
        case base: {
            const std::optional<uint16_t> address = parse_base_address(option.value);
            if (!address) {
                return fail(reporter, midi_msg::invalid_base_address, {option.argument});
            }
            settings.base = *address;
            settings.base_text = option.value;
            return true;
        }
        case no_calls:
            settings.calls = false;
            return true;
        case force:
            settings.force = true;
            return true;
        case help:
            line.help = true;
            return true;
        case version:
            line.version = true;
            return true;
        case messages:
            return true;
    }
    return true;
}

}  // namespace

bool is_label(std::string_view text) {
    const auto letter = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
    };
    return !text.empty() && text.size() <= kLongestName && letter(text[0]) &&
           std::all_of(text.begin(), text.end(),
                       [&](char c) { return letter(c) || (c >= '0' && c <= '9'); });
}

std::optional<CommandLine> read_command_line(const std::vector<std::string>& args,
                                             Reporter& reporter) {
    Expected<OptionsRead, OptionProblem> read = read_options(args, kOptions);
    if (!read) {
        if (apply_forms(read.error().given_before, reporter)) {
            fail(reporter,
                 read.error().needs_value ? midi_msg::option_needs_value : midi_msg::unknown_option,
                 {read.error().argument});
        }
        return std::nullopt;
    }
    if (!apply_forms(read->given, reporter)) {
        return std::nullopt;
    }
    CommandLine line;
    for (GivenOption& option : read->given) {
        if (!apply(option, line, reporter)) {
            return std::nullopt;
        }
    }
    if (line.help || line.version) {
        return line;
    }
    Settings& settings = line.settings;
    if (settings.ticks_per_beat && settings.tick_rate) {
        reporter.report({}, midi_msg::timing_options_together);
        reporter.report({}, midi_msg::usage);
        return std::nullopt;
    }
    if (read->arguments.size() != 1) {
        reporter.report({}, midi_msg::usage);
        return std::nullopt;
    }
    settings.midi_file = read->arguments[0];
    return line;
}

std::string options_help() {
    return options_help(kOptions);
}

}  // namespace bvxmidi
