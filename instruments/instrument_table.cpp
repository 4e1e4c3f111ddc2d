/*
 * Keeps instruments in definition order and finds them by name. The name index is given positions
 * in the vector and a callback that reads the name there, so entries may be appended but not moved
 * to other positions.
 */
#include "instruments/instruments.h"

std::optional<std::size_t> InstrumentTable::find_instrument(std::string_view name) const {
    return index_by_name_.find(
        name, [this](std::size_t i) { return std::string_view(instruments_[i].name); });
}

const Instrument* InstrumentTable::find_instrument_record(std::string_view name) const {
    // The pointer returned goes stale when a later commit makes the vector grow.
    const std::optional<std::size_t> index = find_instrument(name);
    return index ? &instruments_[*index] : nullptr;
}

void InstrumentTable::commit(Instrument&& instrument) {
    // A name defined again (read on after the error that says so) keeps its first entry.
    index_by_name_.insert(instrument.name, instruments_.size(),
                          [this](std::size_t i) { return std::string_view(instruments_[i].name); });
    // The move comes last because the insert above still reads the instrument's name.
    instruments_.push_back(std::move(instrument));
}

void emit_instrument_byte(Instrument& instrument, uint8_t byte) {
    instrument.script.push_back(byte);
}
