#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>

#include "bvxdis/disassembler.h"
#include "bvxdis/operand_text.h"
#include "bvxdis/script_decoder.h"
#include "music/notes.h"
#include "music/track_commands.h"

namespace {

constexpr std::size_t kHeaderSize = 16;

uint32_t word_at(const std::vector<uint8_t>& image, std::size_t at) {
    return image[at] | (image[at + 1] << 8);
}

// The note whose timer setting at the default tuning lies nearest to `setting`.
std::string nearest_note(uint32_t setting) {
    static const std::array<const char*, 12> kNames = {"c.", "cs", "d.", "ds", "e.", "f.",
                                                       "fs", "g.", "gs", "a.", "as", "b."};
    int64_t best = 0;
    int64_t best_distance = -1;
    // c.-1 to b.10: every setting from 0 to 1023 has a neighbour here.
    for (int64_t n = -69; n <= 74; ++n) {
        const int64_t distance =
            std::llabs(static_cast<int64_t>(timer_setting(semitone_frequency(n), 2.0)) - setting);
        if (best_distance < 0 || distance < best_distance) {
            best = n;
            best_distance = distance;
        }
    }
    const int64_t from_c0 = best + 57;
    const int64_t octave = from_c0 >= 0 ? from_c0 / 12 : -((-from_c0 + 11) / 12);
    return kNames[static_cast<std::size_t>(from_c0 - 12 * octave)] + std::to_string(octave);
}

struct Event {
    std::size_t offset = 0;
    std::size_t size = 0;
    std::string text;
    std::size_t call_target = 0;  // image offset of a call's target; 0 for other events
};

class MusicDecoder {
  public:
    MusicDecoder(const std::vector<uint8_t>& image, uint16_t base) : image_(image), base_(base) {}

    std::vector<Event> decode(std::size_t from) {
        std::vector<Event> events;
        for (std::size_t at = from; at < image_.size();) {
            events.push_back(decode_event(at));
            at += events.back().size;
        }
        return events;
    }

  private:
    // Fails, naming the event's first byte, when the file ends before `at` + `count`.
    void need(std::size_t at, std::size_t count) const {
        if (at + count > image_.size()) {
            throw DisassemblyError("track event cut off by the end of the file", event_start_);
        }
    }

    // A duration: one byte, or 255, the wait opcode and the rest, shown as one sum.
    std::string duration(std::size_t at, std::size_t& size) const {
        need(at, 1);
        if (image_[at] == 255 && at + 3 < image_.size() &&
            image_[at + 1] == static_cast<uint8_t>(TrackOpcode::wait)) {
            size += 4;
            return std::to_string(255 + word_at(image_, at + 2));
        }
        size += 1;
        return std::to_string(image_[at]);
    }

    std::string event_text(std::size_t at, std::size_t& size) const {
        need(at, 2);
        const uint32_t value = word_at(image_, at);
        size += 2;
        std::string text = value <= 1023
                               ? "timer " + std::to_string(value) + " (" + nearest_note(value) + ")"
                               : "value " + std::to_string(value);
        return text + ", duration " + duration(at + 2, size);
    }

    Event decode_event(std::size_t at) {
        event_start_ = at;
        const uint8_t opcode = image_[at];
        if (opcode >= track_opcodes.size()) {
            throw DisassemblyError("unknown track opcode " + std::to_string(opcode), at);
        }
        const TrackOpcodeInfo& info = track_opcodes[opcode];
        Event event;
        event.offset = at;
        event.size = 1;
        std::string text(info.keyword);
        switch (info.operands) {
            case TrackOperands::none:
                break;
            case TrackOperands::byte:
                need(at + 1, 1);
                text = opcode == 0 && image_[at + 1] == 0
                           ? "end"
                           : text + " " + std::to_string(image_[at + 1]);
                event.size = 2;
                break;
            case TrackOperands::word:
                need(at + 1, 2);
                event.size = 3;
                if (opcode == static_cast<uint8_t>(TrackOpcode::call)) {
                    const uint32_t target = word_at(image_, at + 1);
                    event.call_target = (target - base_) & 0xFFFF;
                    text += " " + address_text(target);
                } else {
                    text += " " + std::to_string(word_at(image_, at + 1));
                }
                break;
            case TrackOperands::pitch:
                need(at + 1, 3);
                event.size = 4;
                text += " " + fraction_text(image_[at + 2], image_[at + 1], image_[at + 3]);
                break;
            case TrackOperands::duration:
                text += " " + duration(at + 1, event.size);
                break;
            case TrackOperands::instrument_event:
                need(at + 1, 1);
                event.size = 2;
                text = "event, instrument " + std::to_string(image_[at + 1]) + ": " +
                       event_text(at + 2, event.size);
                break;
            case TrackOperands::event:
                text = "event, same instrument: " + event_text(at + 1, event.size);
                break;
        }
        event.text = text;
        return event;
    }

    const std::vector<uint8_t>& image_;
    uint16_t base_;
    std::size_t event_start_ = 0;
};

std::string raw_lines(const std::vector<uint8_t>& image, std::size_t from, std::size_t to,
                      uint16_t base) {
    std::string text;
    for (std::size_t at = from; at < to; at += 16) {
        text += "  " + address_text(base + static_cast<uint32_t>(at)) + "  " +
                bytes_text(image.data() + at, std::min<std::size_t>(16, to - at)) + "\n";
    }
    return text;
}

struct Layout {
    uint16_t base = 0;
    std::size_t instruments = 0;
    std::vector<std::size_t> scripts;    // image offsets
    std::array<std::size_t, 4> mains{};  // image offsets of the tracks' main blocks
    std::size_t data = 0;                // the first main block: music data surely begins here
};

Layout read_layout(const std::vector<uint8_t>& image) {
    if (image.size() < kHeaderSize) {
        throw DisassemblyError("file shorter than the 16-byte header", image.size());
    }
    Layout layout;
    const uint32_t table = word_at(image, 12);
    layout.base = static_cast<uint16_t>(table - kHeaderSize);
    layout.instruments = (word_at(image, 14) - table) & 0xFFFF;
    const std::size_t n = layout.instruments;
    if (n == 0 || kHeaderSize + 2 * n > image.size()) {
        throw DisassemblyError("instrument table addresses do not fit the file", 12);
    }
    for (std::size_t i = 0; i < n; ++i) {
        const uint32_t address = image[kHeaderSize + i] | (image[kHeaderSize + n + i] << 8);
        const std::size_t offset = kHeaderSize + ((address - table) & 0xFFFF);
        // Scripts follow the tables without a gap, each at least a header long.
        const bool in_place =
            i == 0 ? offset == kHeaderSize + 2 * n : offset >= layout.scripts.back() + 14;
        if (!in_place || offset + 14 > image.size()) {
            throw DisassemblyError(
                "instrument address table entry " + std::to_string(i) + " out of place",
                kHeaderSize + i);
        }
        layout.scripts.push_back(offset);
    }
    layout.data = image.size();
    for (std::size_t t = 0; t < 4; ++t) {
        const uint32_t address = image[4 + t] | (image[8 + t] << 8);
        layout.mains[t] = (address - layout.base) & 0xFFFF;
        if (layout.mains[t] < layout.scripts.back() + 14 || layout.mains[t] > image.size()) {
            throw DisassemblyError(
                "main block of track " + std::to_string(t) + " outside the music data", 4 + t);
        }
        layout.data = std::min(layout.data, layout.mains[t]);
    }
    return layout;
}

std::string instruments_listing(const std::vector<uint8_t>& image, const Layout& layout,
                                std::size_t& decided_end) {
    std::string text = "\n; instrument table block at " + address_text(layout.base + 16u) + "\n";
    const std::size_t n = layout.instruments;
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t offset = layout.scripts[i];
        const uint32_t address = layout.base + static_cast<uint32_t>(offset);
        const bool last = i + 1 == n;
        std::size_t length = last ? 14 : layout.scripts[i + 1] - offset;
        if (last) {
            // The end of the last script is not stored: it runs at least to its note-off position.
            const std::size_t note_off = (word_at(image, offset) - address) & 0xFFFF;
            length = std::max<std::size_t>(14, std::min(note_off, layout.data - offset));
        }
        const DecodedScript script =
            decode_script(image, offset, length, address,
                          last ? std::optional<std::size_t>(layout.data) : std::nullopt);
        text += "\ninstrument " + std::to_string(i) + " at " + address_text(address) + ", " +
                std::to_string(script.length) + (last ? " bytes or more\n" : " bytes\n");
        text += script_listing(image, offset, script, address);
        decided_end = offset + script.length;
    }
    return text;
}

}  // namespace

std::string disassemble_music(const std::vector<uint8_t>& image) {
    const Layout layout = read_layout(image);
    std::string text = "; music image for base address " + address_text(layout.base) + ", " +
                       std::to_string(image.size()) + " bytes, " +
                       std::to_string(layout.instruments) + " instruments\n";
    for (std::size_t t = 0; t < 4; ++t) {
        text += "; track " + std::to_string(t) + ": main block at " +
                address_text(layout.base + static_cast<uint32_t>(layout.mains[t])) + ", priority " +
                std::to_string(image[t]) + "\n";
    }
    std::size_t decided_end = 0;
    text += instruments_listing(image, layout, decided_end);
    text += "\n; music data\n";
    if (decided_end < layout.data) {
        text += "; the last instrument script ends somewhere from " +
                address_text(layout.base + static_cast<uint32_t>(decided_end)) + " to " +
                address_text(layout.base + static_cast<uint32_t>(layout.data)) +
                ": these bytes belong to it or to the first music blocks\n" +
                raw_lines(image, decided_end, layout.data, layout.base);
    }
    const std::vector<Event> events = MusicDecoder(image, layout.base).decode(layout.data);
    std::map<std::size_t, std::string> marks;
    for (std::size_t t = 0; t < 4; ++t) {
        marks[layout.mains[t]] += "; main block of track " + std::to_string(t) + "\n";
    }
    for (const Event& event : events) {
        if (event.call_target != 0 && marks[event.call_target].find("call") == std::string::npos) {
            marks[event.call_target] += "; call target\n";
        }
    }
    for (const Event& event : events) {
        if (const auto mark = marks.find(event.offset); mark != marks.end()) {
            text += mark->second;
            marks.erase(mark);
        }
        std::string bytes = bytes_text(image.data() + event.offset, event.size);
        bytes.resize(std::max<std::size_t>(bytes.size(), 20), ' ');
        text += "  " + address_text(layout.base + static_cast<uint32_t>(event.offset)) + "  " +
                bytes + "  " + event.text + "\n";
    }
    for (const auto& [offset, mark] : marks) {
        text += mark.substr(0, mark.size() - 1) + " at " +
                address_text(layout.base + static_cast<uint32_t>(offset)) +
                (offset == image.size() ? ", the end of the music data\n"
                                        : ", not at an event shown above\n");
    }
    return text;
}
