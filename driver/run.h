// What one run owns: the reporter it prints through and the compilers' tables,
// from reading to the end of the run, when they end with it.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "driver/invocation.h"
#include "files/output_file.h"
#include "files/output_report.h"
#include "files/source_file.h"
#include "instruments/instruments.h"
#include "music/music.h"
#include "report/reporter.h"
#include "text/line_record.h"

// Texts of sources read from memory rather than from their files (an editor's buffers),
// by their names as the invocation gives them.
using SourceTexts = std::map<std::string, std::string, std::less<>>;

struct Run {
    Run(Reporter& run_reporter, const Invocation& run_invocation, OutputSet run_outputs)
        : reporter(run_reporter),
          invocation(run_invocation),
          outputs(std::move(run_outputs)),
          failure_lines(outputs.size()) {
        if (invocation.options.listing) {
            record.emplace();
        }
    }

    Reporter& reporter;
    const Invocation& invocation;  // what the command line asks of this run
    InstrumentTable instruments;
    BlockLists lists;
    std::optional<LineRecord> record;  // the sources' lines, kept only for a listing
    // Every output, resolved before any source was read, and put in place only when
    // the build stage has written them all.
    OutputSet outputs;
    std::vector<std::vector<const Message*>> failure_lines;  // of each output written
    const SourceTexts* texts = nullptr;  // sources read from these texts instead of their files

    LineRecord* line_record() { return record ? &*record : nullptr; }
};

// What bvxc calls the problems of its outputs.
const OutputTexts& bvxc_output_texts();

// The outputs of the run, prepared; none, after reporting the first fault, when one
// can't be resolved, is the same file as a source or as another output, can't be
// replaced, or, in music mode, when the image's name holds a file that is no music image.
std::optional<OutputSet> prepare_outputs(const Invocation& invocation, Reporter& reporter,
                                         FileSystem& files);

// Opens a source for reading (from the run's texts where they hold it), or reports the
// open failure, with the system's reason for the one-line forms, and gives none.
std::optional<SourceFile> open_source(const Run& run, const std::string& name);

// Reading and building, once the outputs are checked; false after any failure.
[[nodiscard]] bool compile_and_build(Run& run);

// What a command-line argument is read as.
enum class SourceKind { sfx, instruments, track };

// The kind of source `text` reads like, by the words that begin the lines inside its
// braces and by whether the lines that name its definitions give priorities; none when
// they don't tell.
std::optional<SourceKind> kind_of_text(std::string_view text);

// After the source `name`, read as `kind`, failed: in the one-line forms, notes on what
// the file shows that explains the failure better than its lines did: text in UTF-16
// or UTF-32, lines that end in CR alone, or the look of another kind of source, with
// the argument that takes it. Nothing in the standard form. True when a note said so:
// what was read of it is no source of that kind. A source the run reads from its texts
// is read again from there.
bool explain_failed_source(const Run& run, const std::string& name, SourceKind kind);

// The instrument table read from `source` laid out for `block_base`, after its two
// progress lines; none after reporting that the table is empty or that its block would
// not fit the target.
std::optional<InstrumentBlock> lay_out_instruments(const InstrumentTable& instruments,
                                                   std::string_view source, bool with_priorities,
                                                   int32_t block_base, Reporter& reporter);

// Reports, with the wrap warning on, where the sfx block laid out at `block_base` runs
// past $FFFF: in the script that holds address $10000, or in its tables.
void warn_if_sfx_wraps(Run& run, const InstrumentBlock& block, int32_t block_base);

// Reports, with the wrap warning on, where the music image at `base_address` runs past
// $FFFF: in the block or script that holds address $10000, or in its header or tables.
void warn_if_music_wraps(Run& run, std::size_t image_size, std::size_t block_size,
                         uint16_t base_address, const std::vector<std::string>& track_names);

// What writes an output's bytes, piece by piece, into the sink it is given.
using OutputWriter = std::function<void(const TextSink&)>;

// Bytes of a buffer as the text an output writer hands on.
inline std::string_view bytes_view(const std::vector<uint8_t>& bytes) {
    return std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// The lines a run prints when an output fails, however it fails: not created, not
// written whole, or not put in place.
using FailureLines = std::vector<const Message*>;

// Writes one output of the run with what `writer` gives; false after printing its
// `failure` lines, which the one-line forms give the output's name and the system's
// reason.
[[nodiscard]] bool write_output(Run& run, const std::string& name, const FailureLines& failure,
                                const OutputWriter& writer);

// Writes the listing and symbols files the options ask for, each after its progress
// line and made by its writer.
[[nodiscard]] bool write_listing_and_symbols(Run& run, const OutputWriter& listing,
                                             const OutputWriter& symbols);

// Puts the run's outputs in place once all are written; false after printing the
// failure lines of the output that could not be, or, when warnings count as errors
// and one was reported, after saying so, with no output put in place.
[[nodiscard]] bool commit_outputs(Run& run);

// The build stage of sfx mode, once the instrument source is read; false after
// reporting its failure.
[[nodiscard]] bool build_sfx(Run& run);

// The build stage of music mode, once the instrument source is read; false after
// reporting its failure. After an instrument source that failed (`instruments_read`
// false, while the reporter keeps going) it reads the track sources and reports their
// errors and the unresolved labels, and builds nothing.
[[nodiscard]] bool build_music(Run& run, bool instruments_read);
