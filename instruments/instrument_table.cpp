#include "instruments/instruments.h"

int InstrumentTable::find_instrument(std::string_view name) const {
    const auto found = index_by_name_.find(std::string(name));
    return found == index_by_name_.end() ? -1 : found->second;
}

const Instrument* InstrumentTable::find_instrument_record(std::string_view name) const {
    const int index = find_instrument(name);
    return index < 0 ? nullptr : &instruments_[static_cast<std::size_t>(index)];
}

void InstrumentTable::grow_instrument_table() {
    constexpr std::size_t kStep = 32;
    if (instruments_.size() == instruments_.capacity()) {
        instruments_.reserve(instruments_.capacity() + kStep);
    }
}

void InstrumentTable::commit(Instrument&& instrument) {
    grow_instrument_table();
    // Names are unique in the table, so the first definition of a name is the only one.
    index_by_name_.emplace(instrument.name, instrument_count());
    instruments_.push_back(std::move(instrument));
}

void InstrumentTable::release_instrument_table() {
    instruments_.clear();
    instruments_.shrink_to_fit();
    index_by_name_.clear();
}

int emit_instrument_byte(Instrument& instrument, uint8_t byte) {
    instrument.script.push_back(byte);
    return 0;
}
