#include <cstdio>

#include "bvxmidi/bvxmidi.h"
#include "bvxmidi/messages.h"
#include "text/hex_text.h"

namespace bvxmidi {

namespace {

// A timing error with up to two decimals, trailing zeros left out.
std::string error_text(double ticks) {
    std::array<char, 32> text{};
    std::snprintf(text.data(), text.size(), "%.2f", ticks);
    std::string shown = text.data();
    while (shown.back() == '0') {
        shown.pop_back();
    }
    if (shown.back() == '.') {
        shown.pop_back();
    }
    return shown;
}

std::string joined(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& word : words) {
        text += (text.empty() ? "" : ", ") + word;
    }
    return text;
}

std::string signed_text(int value) {
    return (value > 0 ? "+" : "") + std::to_string(value);
}

}  // namespace

void report_summary(const std::vector<VoiceSummary>& voices, std::size_t image_size,
                    const Settings& settings, std::string_view command, Reporter& reporter) {
    for (std::size_t v = 0; v < voices.size(); ++v) {
        const VoiceSummary& voice = voices[v];
        reporter.report(
            {}, midi_msg::summary_voice,
            {std::to_string(v + 1), voice.file, voice.description,
             std::to_string(voice.counts.written), std::to_string(voice.counts.in_file),
             std::to_string(voice.counts.chords_reduced), std::to_string(voice.counts.dropped),
             error_text(voice.counts.largest_error), std::to_string(voice.length),
             std::to_string(voice.bytes)});
        if (voice.blocks > 0) {
            reporter.report({}, midi_msg::summary_calls,
                            {std::to_string(voice.calls), std::to_string(voice.blocks)});
        }
        if (voice.pitch.out_of_range > 0) {
            reporter.report({}, midi_msg::summary_out_of_range,
                            {std::to_string(voice.pitch.out_of_range), joined(voice.pitch.names)});
            if (voice.pitch.transpose) {
                reporter.report({}, midi_msg::summary_transpose,
                                {signed_text(*voice.pitch.transpose)});
            } else {
                reporter.report({}, midi_msg::summary_no_transpose);
            }
        }
    }
    const std::size_t room = 0x10000 - settings.base;
    const std::string base = address_text(settings.base);
    if (image_size <= room) {
        reporter.report({}, midi_msg::summary_fits,
                        {std::to_string(image_size), base, std::to_string(room - image_size)});
    } else {
        reporter.report({}, midi_msg::summary_too_long,
                        {std::to_string(image_size), base, std::to_string(image_size - room)});
    }
    reporter.report({}, midi_msg::summary_command, {command});
}

}  // namespace bvxmidi
