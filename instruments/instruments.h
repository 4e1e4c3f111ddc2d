// The instrument compiler: instrument records and the instrument table, the
// source reader that fills them, and the block and equates built from them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/source_file.h"
#include "instruments/block_layout.h"
#include "report/reporter.h"
#include "text/line_record.h"
#include "text/name_index.h"

// The factor a note's frequency is multiplied by until `tuning` sets another.
inline constexpr double kDefaultTuning = 2.0;

// One instrument or sound-effect definition.
struct Instrument {
    std::string name;
    std::vector<uint8_t> script;               // 14-byte header, then the body commands
    int32_t priority = 0;                      // 0-255, sfx mode only
    int32_t note_off = kInstrumentHeaderSize;  // script offset of the note-off position
    double tuning = kDefaultTuning;            // factor applied to every note's frequency
    int64_t line = 0;                          // the source line of its header
    int64_t column = 0;                        // and the column of its name there

    int32_t length() const { return static_cast<int32_t>(script.size()); }
};

// The committed definitions in definition order; an index is an instrument number.
class InstrumentTable {
  public:
    // Index of the instrument called exactly `name`, or none.
    std::optional<std::size_t> find_instrument(std::string_view name) const;
    // The instrument called exactly `name`, or none.
    const Instrument* find_instrument_record(std::string_view name) const;
    // Commits a closed definition as the next instrument number.
    void commit(Instrument&& instrument);

    std::size_t instrument_count() const { return instruments_.size(); }
    const std::vector<Instrument>& instruments() const { return instruments_; }

    // Set where the instrument source failed before it defined any name and the run
    // goes on to the tracks: no name a track uses can then be told wrong.
    void mark_names_unknown() { names_unknown_ = true; }
    bool names_unknown() const { return names_unknown_; }

  private:
    std::vector<Instrument> instruments_;
    NameIndex index_by_name_;
    bool names_unknown_ = false;
};

// Appends one byte to the body of an open definition.
void emit_instrument_byte(Instrument& instrument, uint8_t byte);

// Reads a whole instrument source into the table and closes it; false after
// reporting what went wrong. With a `record`, every line is kept there for a listing.
[[nodiscard]] bool compile_instrument_source(bool sfx_mode, SourceFile& source,
                                             InstrumentTable& table, Reporter& reporter,
                                             LineRecord* record = nullptr);

// The instrument table laid out for one load address.
struct InstrumentBlock {
    std::vector<uint8_t> bytes;
    std::size_t instrument_count = 0;
};

// The size of the block the table lays out as: its address tables, the priority
// table in sfx mode, and every script.
std::size_t instrument_block_size(const InstrumentTable& table, bool with_priorities);

// Where each instrument's script begins in the block, as offsets from its start.
std::vector<std::size_t> script_offsets(const InstrumentTable& table, bool with_priorities);

// Lays out the table for `block_base`, with a priority table in sfx mode. The
// command checks first that the table holds an instrument and that the block fits.
InstrumentBlock build_instrument_block(const InstrumentTable& table, bool with_priorities,
                                       int32_t block_base);

// Appends one equate in the format of the equates file: "NAME\tEQU value" in decimal.
void append_equate(std::string& text, std::string_view prefix, std::string_view name,
                   int64_t value);

// Appends the equates of the table addresses and the number of effects of an sfx block
// laid out at `block_base`, the values plain sums, then an empty line; every name
// begins with `prefix`.
void append_sfx_table_equates(std::string& text, const InstrumentTable& table, int32_t block_base,
                              std::string_view prefix = {});

// The text of the assembler equates file for an sfx source laid out at `block_base`,
// every name beginning with `prefix`.
std::string sfx_equates_text(const InstrumentTable& table, int32_t block_base,
                             std::string_view source_name, std::string_view prefix = {});

// Reports, with the symbol-name warning on, each effect whose equate in that file is no
// name an assembler reads, at its header line in `source_name`.
void warn_about_equate_names(const InstrumentTable& table, std::string_view source_name,
                             std::string_view prefix, Reporter& reporter);
