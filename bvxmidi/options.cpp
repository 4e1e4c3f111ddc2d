/*
 * Turns the command line into a Request, and turns the resulting settings back into option text.
 * One macro list makes both the Row enum and the kOptions table, so a row's number is also its
 * index in the table. read_command_line has the arguments split by read_options, sets the message
 * form before anything else can be reported, then passes each option in turn to apply, which
 * checks its value and stores it in Settings. Checks that involve several options, and the one for
 * the single MIDI file, come last. A failed check is reported and ends the reading with no
 * Request.
 */
#include "text/options.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <tuple>

#include "bvxmidi/bvxmidi.h"
#include "bvxmidi/messages.h"
#include "text/base_address.h"
#include "text/nearest_name.h"
#include "text/one_line.h"

namespace bvxmidi {

namespace {

// Every option, one row each, in the order --help lists them:
// X(row, long name, letter, value's name, ends the run); the row's help text is the
// message option_<row>. The list makes the rows' names and the table.
// clang-format off
#define BVXMIDI_OPTIONS(X) \
    X(output_dir, "output-dir", 'o', "DIR", false) \
    X(name, "name", '\0', "NAME", false) \
    X(ticks_per_beat, "ticks-per-beat", '\0', "N", false) \
    X(tick_rate, "tick-rate", '\0', "HZ", false) \
    X(voice, "voice", '\0', "WHICH", false) \
    X(chords, "chords", '\0', "RULE", false) \
    X(grid, "grid", '\0', "TICKS", false) \
    X(transpose, "transpose", '\0', "N", false) \
    X(instruments, "instruments", '\0', "FILE", false) \
    X(map, "map", '\0', "PROGRAM=NAME", false) \
    X(no_calls, "no-calls", '\0', "", false) \
    X(base, "base", '\0', "ADDR", false) \
    X(force, "force", '\0', "", false) \
    X(messages, "messages", '\0', "FORM", false) \
    X(help, "help", 'h', "", true) \
    X(version, "version", '\0', "", true)
// clang-format on

#define BVXMIDI_OPTION_ROW(row, ...) row,
// The enumerators are unscoped and count up from 0 in list order, so they compare directly with
// GivenOption::row. The handlers below rely on that order matching kOptions.
enum Row : std::size_t { BVXMIDI_OPTIONS(BVXMIDI_OPTION_ROW) };
#undef BVXMIDI_OPTION_ROW

// The row's name is pasted into the message's name, so a new row doesn't compile until bvxmidi_msg
// has an option_ message of that name.
#define BVXMIDI_OPTION_INFO(row, long_name, letter, value, ends_run) \
    OptionInfo{long_name, letter, value, &bvxmidi_msg::option_##row, ends_run},
// The array's size is deduced from the rows, so a row added to the list lengthens the table and
// the enum together.
constexpr std::array kOptions = {BVXMIDI_OPTIONS(BVXMIDI_OPTION_INFO)};
#undef BVXMIDI_OPTION_INFO

// The option an unknown argument probably meant, as a hint.
std::string option_hint(std::string_view argument) {
    // Only the part before '=' is compared, so that a value written with the option doesn't count
    // against the likeness: "--gird=4" is looked up as "--gird". With no '=', find gives npos and
    // the whole argument is kept.
    const std::string_view written = argument.substr(0, argument.find('='));
    NearestName nearest(written);
    // The spellings are all gathered before the first is considered, so none of them moves or dies
    // before the hint is made.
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

// Always returns false, so a caller can report and leave in one statement. The usage line follows
// every message reported here.
bool fail(Reporter& reporter, const Message& message,
          std::initializer_list<std::string_view> values) {
    // The message is recognised by its address, not its text. An unknown_option message must come
    // with at least one value, since the first is read as the argument to find a hint for.
    const bool unknown = &message == &bvxmidi_msg::unknown_option && reporter.wants_hints();
    reporter.report({}, message, values, unknown ? option_hint(*values.begin()) : std::string());
    reporter.report({}, bvxmidi_msg::usage);
    return false;
}

// Sets the last message form given; false after reporting one that is no form.
bool apply_forms(const std::vector<GivenOption>& given, Reporter& reporter) {
    // What comes back is the argument whose form is unknown, and it is reported as an unknown
    // option.
    if (const std::optional<std::string> unknown = apply_message_forms(given, messages, reporter)) {
        return fail(reporter, bvxmidi_msg::unknown_option, {*unknown});
    }
    return true;
}

// A whole decimal number within [low, high]; none otherwise.
std::optional<int64_t> whole_number(std::string_view text, int64_t low, int64_t high) {
    // from_chars takes a minus sign but no plus sign, so a leading '+' is dropped first. This also
    // lets exact_rate read the exponent of "1e+3".
    if (!text.empty() && text[0] == '+') {
        text.remove_prefix(1);
    }
    int64_t value = 0;
    const auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end must be reached, which refuses trailing text such as "12x". A number too large for
    // int64_t sets the problem code and is refused as well.
    if (text.empty() || problem != std::errc() || end != text.data() + text.size() || value < low ||
        value > high) {
        return std::nullopt;
    }
    return value;
}

// A decimal real number above 0 and at most `high`; none otherwise (a hexadecimal
// one among them, which strtod would read).
std::optional<double> rate_number(const std::string& text, double high) {
    // The first character must be a digit or a point, which keeps out signs and the leading blanks
    // strtod would skip. The allowed set keeps out "inf", "nan" and the 'x' of a hexadecimal
    // number.
    if (text.empty() ||
        (std::isdigit(static_cast<unsigned char>(text[0])) == 0 && text[0] != '.') ||
        text.find_first_not_of("0123456789.eE+-") != std::string::npos) {
        return std::nullopt;
    }
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // Checking the end refuses leftovers such as the second point of "1.2.3". An overflow to
    // infinity fails the upper bound, and an underflow to 0 fails the lower one.
    if (end != text.c_str() + text.size() || !(value > 0) || !(value <= high)) {
        return std::nullopt;
    }
    return value;
}

// The exact ratio a tick rate's decimal digits give, as numerator and a power of ten
// of at most 10^9 below it (finer digits rounded off: a nanohertz is no audible step).
std::pair<uint64_t, uint64_t> exact_rate(std::string_view text) {
    // At most 15 digits and 9 decimals are kept, so that the digits fit a uint64_t with room to
    // spare. The text must have passed rate_number first: the loop below takes what is neither a
    // point nor an exponent for a digit.
    constexpr int kMostDecimals = 9;
    constexpr std::size_t kMostDigits = 15;
    std::string digits;
    int power = 0;  // of ten, after the digits
    bool after_point = false;
    std::size_t at = 0;
    for (; at < text.size() && text[at] != 'e' && text[at] != 'E'; ++at) {
        // The point itself is not stored; each digit after it lowers the power by one. "59.94"
        // gives the digits 5994 and power -2, so 5994/100.
        if (text[at] == '.') {
            after_point = true;
        } else if (!digits.empty() || text[at] != '0') {
            digits += text[at];
            power -= after_point ? 1 : 0;
        } else {
            // Leading zeros are dropped but still count as decimals once the point is passed:
            // "0.05" gives the digit 5 and power -2.
            power -= after_point ? 1 : 0;
        }
    }
    if (at < text.size()) {
        power += static_cast<int>(whole_number(text.substr(at + 1), -400, 400).value_or(0));
    }
    // Digits are taken off the end one at a time, each raising the power by one to keep the scale.
    // "59.9999999999" starts as 12 digits with power -10; dropping the last 9 rounds up through
    // the other nines to 60000000000 with power -9, which is exactly 60.
    while (digits.size() > kMostDigits || (power < -kMostDecimals && !digits.empty())) {
        const bool up = digits.back() >= '5';
        digits.pop_back();
        ++power;
        if (up) {
            // Rounding up carries through the nines.
            std::size_t i = digits.size();
            while (i > 0 && digits[i - 1] == '9') {
                digits[--i] = '0';
            }
            // When every remaining digit was a nine, or none remained, the carry needs a new
            // leading 1: 999 has become 000 and now becomes 1000.
            digits = i == 0 ? "1" + digits : digits;
            if (i > 0) {
                ++digits[i - 1];
            }
        }
    }
    uint64_t numerator = 0;
    for (const char c : digits) {
        numerator = numerator * 10 + static_cast<uint64_t>(c - '0');
    }
    uint64_t denominator = 1;
    // A positive power goes into the numerator. The rate was checked to be at most 100000, so this
    // can't overflow.
    for (; power > 0; --power) {
        numerator *= 10;
    }
    for (; power < 0; ++power) {
        denominator *= 10;
    }
    // A rate whose digits were all rounded away would have numerator 0; it is raised to 1, so
    // "0.0000000001" becomes 1/1000000000.
    return {std::max<uint64_t>(numerator, 1), denominator};
}

// A known prefix commits the text to being a number: "track:lead" and "channel:17" give none
// instead of being taken for names. Any other text is a name, matched prefixes being
// case-sensitive. The number stays counted from 1, and the text is kept as written for
// options_used.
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

// Splits at the first '='. Programs are written from 1 to 128 but stored from 0 to 127, so
// "12=lead" gives program 11 with the name lead.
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

// Reports an option's value outside what it takes, `wanted` saying what it takes.
bool out_of_range(const GivenOption& option, std::string_view wanted, Reporter& reporter) {
    return fail(reporter, bvxmidi_msg::option_out_of_range, {option.argument, wanted});
}

// Applies an option of the timing: ticks per beat, tick rate, grid.
bool apply_timing(const GivenOption& option, Settings& settings, Reporter& reporter) {
    if (option.row == tick_rate) {
        const std::optional<double> hz = rate_number(option.value, 100000);
        if (!hz) {
            return out_of_range(option, "a number above 0, at most 100000", reporter);
        }
        settings.tick_rate = *hz;
        // The ratio is taken from the written digits, not from the double, which can't hold most
        // decimal fractions exactly. The two are set together so that they describe the same rate.
        std::tie(settings.rate_numerator, settings.rate_denominator) = exact_rate(option.value);
        return true;
    }
    // Ticks per beat and grid share one range. The assignment below picks its target by row, and
    // emplace marks ticks_per_beat as given.
    const std::optional<int64_t> n = whole_number(option.value, 1, 65535);
    if (!n) {
        return out_of_range(option, "a whole number from 1 to 65535", reporter);
    }
    (option.row == grid ? settings.grid : settings.ticks_per_beat.emplace()) =
        static_cast<uint32_t>(*n);
    return true;
}

// Applies an option of what the voices play: voice, chords, transpose, map.
bool apply_voicing(const GivenOption& option, Settings& settings, Reporter& reporter) {
    switch (option.row) {
        case voice: {
            std::optional<VoiceRequest> request = voice_request(option.value);
            if (!request) {
                return out_of_range(
                    option, "track:1 to track:65535, channel:1 to channel:16, or a name", reporter);
            }
            // The limit is checked before the voice is added, so settings.voices never grows past
            // kMaxVoices here. Voices and mappings add up when repeated, while a repeated chords
            // or transpose replaces the earlier value.
            if (settings.voices.size() == kMaxVoices) {
                return fail(reporter, bvxmidi_msg::too_many_voices, {option.argument});
            }
            settings.voices.push_back(std::move(*request));
            return true;
        }
        case chords:
            if (option.value != "highest" && option.value != "lowest") {
                return out_of_range(option, "highest or lowest", reporter);
            }
            settings.chords = option.value == "highest" ? ChordRule::highest : ChordRule::lowest;
            return true;
        case transpose: {
            const std::optional<int64_t> n = whole_number(option.value, -127, 127);
            if (!n) {
                return out_of_range(option, "a whole number from -127 to 127", reporter);
            }
            settings.transpose = static_cast<int>(*n);
            return true;
        }
        // This is the map row: apply sends only voice, chords, transpose and map here. A new row
        // routed to this function needs a case of its own, or it would be read as a mapping.
        default: {
            std::optional<ProgramName> mapping = program_name(option.value);
            if (!mapping) {
                return out_of_range(option, "PROGRAM=NAME, PROGRAM from 1 to 128, NAME a label",
                                    reporter);
            }
            settings.map.push_back(std::move(*mapping));
            return true;
        }
    }
}

// Applies one option; false after reporting its value.
bool apply(const GivenOption& option, Request& line, Reporter& reporter) {
    Settings& settings = line.settings;
    switch (static_cast<Row>(option.row)) {
        case ticks_per_beat:
        case tick_rate:
        case grid:
            return apply_timing(option, settings, reporter);
        case voice:
        case chords:
        case transpose:
        case map:
            return apply_voicing(option, settings, reporter);
        case output_dir:
            settings.output_dir = option.value;
            return true;
        case name:
            if (!is_label(option.value)) {
                return fail(reporter, bvxmidi_msg::option_value_no_label, {option.argument});
            }
            settings.name = option.value;
            return true;
        case instruments:
            settings.instruments_file = option.value;
            return true;
        case base: {
            const std::optional<uint16_t> address = parse_base_address(option.value);
            if (!address) {
                return fail(reporter, bvxmidi_msg::invalid_base_address, {option.argument});
            }
            settings.base = *address;
            // The address is kept as written besides its parsed value, because build_command
            // prints the text.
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
        // Nothing is left to do: apply_forms handled this row before the options were applied.
        case messages:
            return true;
    }
    return true;
}

// The values of row `row` that shaped the sources, as the command line writes them;
// none for a row that shapes no source or was not given.
std::vector<std::string> shaping_values(Row row, const Settings& settings) {
    switch (row) {
        case ticks_per_beat:
            return settings.ticks_per_beat ? std::vector{std::to_string(*settings.ticks_per_beat)}
                                           : std::vector<std::string>{};
        case tick_rate: {
            // The tick rate counts only where ticks per beat wasn't given. Otherwise it is always
            // named, with the default filled in, so the text doesn't depend on the reader knowing
            // the default.
            if (settings.ticks_per_beat) {
                return {};
            }
            std::array<char, 32> rate{};
            std::snprintf(rate.data(), rate.size(), "%g",
                          settings.tick_rate.value_or(kDefaultTickRate));
            return {rate.data()};
        }
        case voice: {
            std::vector<std::string> values;
            for (const VoiceRequest& request : settings.voices) {
                values.push_back(request.written);
            }
            return values;
        }
        case chords:
            return {settings.chords == ChordRule::highest ? "highest" : "lowest"};
        case grid:
            return settings.grid > 0 ? std::vector{std::to_string(settings.grid)}
                                     : std::vector<std::string>{};
        case transpose:
            return settings.transpose != 0 ? std::vector{std::to_string(settings.transpose)}
                                           : std::vector<std::string>{};
        case instruments:
            return settings.instruments_file ? std::vector{*settings.instruments_file}
                                             : std::vector<std::string>{};
        case map: {
            std::vector<std::string> values;
            for (const ProgramName& mapping : settings.map) {
                // Adds back the 1 that program_name took off, so program 11 is written as 12
                // again.
                values.push_back(std::to_string(mapping.program + 1) + "=" + mapping.name);
            }
            return values;
        }
        case no_calls:
            // One empty string means the option was given and has no value; an empty list means it
            // isn't named at all.
            return settings.calls ? std::vector<std::string>{} : std::vector<std::string>{""};
        default:
            return {};
    }
}

}  // namespace

// A label starts with an ASCII letter or underscore, goes on with those or digits, and has 1 to
// kLongestName characters. The ranges are compared directly, so the locale has no say.
bool is_label(std::string_view text) {
    const auto letter = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
    };
    return !text.empty() && text.size() <= kLongestName && letter(text[0]) &&
           std::all_of(text.begin(), text.end(),
                       [&](char c) { return letter(c) || (c >= '0' && c <= '9'); });
}

std::optional<Request> read_command_line(const std::vector<std::string>& args, Reporter& reporter) {
    Expected<OptionsRead, OptionProblem> read = read_options(args, kOptions);
    if (!read) {
        // The options read before the problem may have chosen a message form, so that is applied
        // before the problem is reported. If the form itself is unknown, only that is reported.
        if (apply_forms(read.error().given_before, reporter)) {
            fail(reporter,
                 read.error().needs_value ? bvxmidi_msg::option_needs_value
                                          : bvxmidi_msg::unknown_option,
                 {read.error().argument});
        }
        return std::nullopt;
    }
    if (!apply_forms(read->given, reporter)) {
        return std::nullopt;
    }
    Request line;
    for (GivenOption& option : read->given) {
        // Options apply in the order given and the first bad value ends the reading, so at most
        // one value is reported per run.
        if (!apply(option, line, reporter)) {
            return std::nullopt;
        }
    }
    // Help and version return before the checks below, so they need no MIDI file.
    if (line.help || line.version) {
        return line;
    }
    Settings& settings = line.settings;
    if (settings.ticks_per_beat && settings.tick_rate) {
        reporter.report({}, bvxmidi_msg::timing_options_together);
        reporter.report({}, bvxmidi_msg::usage);
        return std::nullopt;
    }
    if (read->arguments.size() != 1) {
        reporter.report({}, bvxmidi_msg::usage);
        return std::nullopt;
    }
    settings.midi_file = read->arguments[0];
    return line;
}

std::string options_help() {
    return options_help(kOptions);
}

// Rebuilds the options in table order, not in the order typed. Each one is preceded by a space, so
// the result can be appended straight to a program name; a grid of 6 builds "--grid 6".
std::string options_used(const Settings& settings) {
    std::string text;
    for (std::size_t row = 0; row < kOptions.size(); ++row) {
        for (const std::string& value : shaping_values(static_cast<Row>(row), settings)) {
            std::string option = "--" + std::string(kOptions[row].long_name);
            option += value.empty() ? "" : " " + value;
            text += ' ';
            append_one_line(text, option);
        }
    }
    return text;
}

}  // namespace bvxmidi
