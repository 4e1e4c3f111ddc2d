/*
 * Turns compiled sound effects into a listing, or into source to compile again. The equates supply
 * the number of scripts, their names and the base address. With these, locate_scripts reads the
 * address tables and cuts the data into scripts; decode_script then decodes them one by one, and
 * the result is printed in either form. The first script that fails ends the work with its error,
 * so no partial text is returned.
 */
#include "bvxdis/disassembler.h"
#include "bvxdis/messages.h"
#include "bvxdis/operand_text.h"
#include "bvxdis/script_decoder.h"
#include "instruments/instruments.h"
#include "text/hex_text.h"
#include "text/line_reader.h"

namespace {

struct SfxScript {
    std::size_t offset = 0;
    std::size_t length = 0;
    uint32_t address = 0;
    uint8_t priority = 0;
};

// Where each script lies, from the address tables checked against the equates.
Decoded<std::vector<SfxScript>> locate_scripts(const std::vector<uint8_t>& sfx,
                                               const Equates& equates) {
    const std::size_t n = equates.names.size();
    const InstrumentTables tables{n, true};
    // Where the tables lie depends on `n`, so this must pass before they are indexed below.
    if (n == 0 || sfx.size() < tables.scripts()) {
        return decode_failure(dis_msg::sfx_too_short, sfx.size(), {std::to_string(n)});
    }
    std::vector<SfxScript> scripts(n);
    for (std::size_t i = 0; i < n; ++i) {
        scripts[i].address =
            word_of(sfx[tables.low_addresses() + i], sfx[tables.high_addresses() + i]);
        // The tables hold absolute addresses: with base C000, address C040 is offset 64. An
        // address below the base wraps to a large offset.
        scripts[i].offset = (scripts[i].address - equates.base_address) & 0xFFFF;
        scripts[i].priority = sfx[tables.priorities() + i];
        const std::size_t previous = i == 0 ? 0 : scripts[i - 1].offset;
        // The size test lets through an offset equal to the file size; such a script has length
        // zero, and decode_script refuses it as too short.
        if (!tables.script_in_place(i, scripts[i].offset, previous) ||
            scripts[i].offset > sfx.size()) {
            return decode_failure(dis_msg::sfx_table_mismatch, i, {std::to_string(i)});
        }
    }
    for (std::size_t i = 0; i < n; ++i) {
        // No length is stored: a script ends where the next begins, and the last takes the rest of
        // the file. This needs offsets that never go down, or the subtraction would wrap.
        const std::size_t end = i + 1 < n ? scripts[i + 1].offset : sfx.size();
        scripts[i].length = end - scripts[i].offset;
    }
    return scripts;
}

// Comment lines holding `text`, each short enough to stay one line for the compiler.
std::string comment_lines(const std::string& text) {
    constexpr std::size_t kWidth = 200;
    std::string lines;
    for (std::size_t at = 0; at < text.size(); at += kWidth) {
        lines += "; " + text.substr(at, kWidth) + "\n";
    }
    return lines;
}

Decoded<std::string> source_of(const Equates& equates, const std::vector<uint8_t>& sfx,
                               const std::vector<SfxScript>& scripts) {
    std::string text = comment_lines(
        "rebuilt by bvxdis: compile it at base address " + std::to_string(equates.base_address) +
        (equates.prefix.empty() ? "" : " with --prefix " + equates.prefix) + " as " +
        equates.source_name);
    const std::size_t n = scripts.size();
    for (std::size_t i = 0; i < n; ++i) {
        // Without `run_to` a script must end exactly at its length, so a statement reaching into
        // the next script is an error.
        const Decoded<DecodedScript> decoded =
            decode_script(sfx, scripts[i].offset, scripts[i].length, scripts[i].address);
        if (!decoded) {
            return Unexpected{decoded.error()};
        }
        const DecodedScript& script = *decoded;
        const std::string header = equates.names[i] + " " + std::to_string(scripts[i].priority);
        // The compiler reads lines in pieces of 255 characters, line feed included.
        if (header.size() >= LineReader::kMaxPiece) {
            return decode_failure(dis_msg::name_too_long, i, {std::to_string(i)});
        }
        text += "\n" + header + "\n";
        for (const HeaderValue& value : script.header) {
            // A zero value needs no command, as the header holds zero when none sets it.
            if (value.set) {
                text += value.command + "\n";
            }
        }
        text += "{\n";
        for (const Statement& statement : script.body) {
            if (statement.offset == script.note_off) {
                text += "noteoff\n";
            }
            text += statement.text + "\n";
        }
        // Here no statement follows for note-off to precede. decode_script admits just these two
        // places, so "noteoff" is written once.
        if (script.note_off == script.length) {
            text += "noteoff\n";
        }
        text += "}\n";
    }
    return text;
}

}  // namespace

Decoded<std::string> disassemble_sfx(const std::vector<uint8_t>& sfx, const Equates& equates,
                                     bool as_source) {
    const Decoded<std::vector<SfxScript>> located = locate_scripts(sfx, equates);
    if (!located) {
        return Unexpected{located.error()};
    }
    const std::vector<SfxScript>& scripts = *located;
    if (as_source) {
        return source_of(equates, sfx, scripts);
    }
    const std::size_t n = scripts.size();
    std::string text = "; " + std::to_string(n) + " sound effects for base address " +
                       address_text(equates.base_address) + ", from " + equates.source_name + "\n";
    for (std::size_t i = 0; i < n; ++i) {
        const Decoded<DecodedScript> script =
            decode_script(sfx, scripts[i].offset, scripts[i].length, scripts[i].address);
        if (!script) {
            return Unexpected{script.error()};
        }
        // Names are made printable only in the listing; source_of writes them unchanged, since a
        // replaced character would change the name.
        text += "\nsfx " + std::to_string(i) + ": " + shown_name(equates.names[i]) + ", priority " +
                std::to_string(scripts[i].priority) + ", at " + address_text(scripts[i].address) +
                ", " + std::to_string(scripts[i].length) + " bytes\n";
        text += script_listing(sfx, scripts[i].offset, *script, scripts[i].address);
    }
    return text;
}
