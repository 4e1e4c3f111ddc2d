/*
 * Turns MIDI program numbers into indexes of a list of instrument names. With an instrument table
 * the list is fixed from the start and programs are matched to it; without one, stubs are appended
 * as programs are first asked for. Names, tunings and programs are parallel vectors that grow
 * together, so one index serves all three. The result is to be taken after the last program has
 * been looked up, since a lookup may still add a stub; its names and programs then give the text
 * of the stub source.
 */
#include <array>

#include "bvxmidi/bvxmidi.h"
#include "bvxmidi/messages.h"

namespace bvxmidi {

namespace {

// General MIDI's sixteen families of eight programs each.
constexpr std::array<std::string_view, 16> kFamilies = {
    "piano", "chromatic", "organ", "guitar", "bass",    "strings", "ensemble",   "brass",
    "reed",  "pipe",      "lead",  "pad",    "effects", "ethnic",  "percussive", "sound_effects"};

constexpr std::string_view kDrums = "drums";

}  // namespace

// Program 40 gives 40 / 8 = 5, "strings". Numbers outside the families, negative ones included,
// give "drums".
std::string_view family_name(int program) {
    return program >= 0 && program < kDrumProgram ? kFamilies[static_cast<std::size_t>(program / 8)]
                                                  : kDrums;
}

// Table instruments keep their order, so an index here is also their position in the table. The -1
// marks an entry that stands for no MIDI program.
InstrumentChooser::InstrumentChooser(const Settings& settings, const InstrumentTable* table)
    : settings_(settings), table_(table) {
    if (table_ != nullptr) {
        for (const Instrument& instrument : table_->instruments()) {
            names_.push_back(instrument.name);
            tunings_.push_back(instrument.tuning);
            programs_.push_back(-1);
        }
    }
}

// Stops at the first mapped name the table lacks. Run it before choosing, as `instrument_for`
// replaces an unknown name silently. A table implies that `settings_.instruments_file` is set,
// since the report dereferences it.
bool InstrumentChooser::check_map(Reporter& reporter) const {
    if (table_ == nullptr) {
        return true;
    }
    for (const ProgramName& mapping : settings_.map) {
        if (!table_->find_instrument(mapping.name)) {
            // Programs are held from 0 but shown from 1, as the user types them.
            reporter.report(
                {}, bvxmidi_msg::instrument_not_defined,
                {mapping.name, "--map " + std::to_string(mapping.program + 1) + "=" + mapping.name,
                 *settings_.instruments_file});
            return false;
        }
    }
    return true;
}

uint32_t InstrumentChooser::instrument_for(int program) {
    // A reference into the cache, so assigning `chosen` below also remembers the answer. A
    // negative entry means not chosen yet, and `program` must be a valid index of the array.
    int& chosen = index_of_program_[static_cast<std::size_t>(program)];
    if (chosen >= 0) {
        return static_cast<uint32_t>(chosen);
    }
    std::optional<std::string> mapped;
    // No break, so the last of several mappings for one program wins.
    for (const ProgramName& mapping : settings_.map) {
        if (mapping.program == program) {
            mapped = mapping.name;
        }
    }
    const auto position = [this](std::string_view name) -> int {
        for (std::size_t i = 0; i < names_.size(); ++i) {
            if (names_[i] == name) {
                return static_cast<int>(i);
            }
        }
        return -1;
    };
    if (table_ != nullptr) {
        // A mapped name, else a definition named after the family, else the first.
        const int found = position(mapped.value_or(std::string(family_name(program))));
        // Index 0 must exist, so the table may not be empty here.
        chosen = found >= 0 ? found : 0;
        return static_cast<uint32_t>(chosen);
    }
    // Programs mapped to one name share its stub, which keeps the program that first made it.
    if (mapped && position(*mapped) >= 0) {
        chosen = position(*mapped);
        return static_cast<uint32_t>(chosen);
    }
    std::string name = mapped.value_or(std::string(family_name(program)));
    // A mapped name is free by now, so the loop changes family names alone: programs 0 and 1,
    // unmapped, become "piano" and "piano_2".
    for (int n = 2; position(name) >= 0; ++n) {
        name = std::string(family_name(program)) + "_" + std::to_string(n);
    }
    // Taken before the push, the size is the index the new entry gets.
    chosen = static_cast<int>(names_.size());
    names_.push_back(name);
    tunings_.push_back(kDefaultTuning);
    programs_.push_back(program);
    return static_cast<uint32_t>(chosen);
}

InstrumentChoice InstrumentChooser::finish() const {
    return InstrumentChoice{names_, tunings_, programs_};
}

// Writes one empty definition per entry, in index order, after the header. `stub_programs` must be
// as long as `names`, and its entries are expected to be real programs, not the -1 of table
// instruments.
std::string stub_instruments_text(const InstrumentChoice& choice, std::string_view header) {
    std::string text(header);
    for (std::size_t i = 0; i < choice.names.size(); ++i) {
        const int program = choice.stub_programs[i];
        text += "\n; ";
        text += program == kDrumProgram ? std::string("the percussion channel 10")
                                        : "General MIDI program " + std::to_string(program + 1) +
                                              ", " + std::string(family_name(program)) + " family";
        text += ": a stub, to be given its sound\n";
        text += choice.names[i] + "\n{\nnoteoff\nend\n}\n";
    }
    return text;
}

}  // namespace bvxmidi
