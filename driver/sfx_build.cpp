/*
 * Builds the sfx outputs from an instrument table that has already been read: the equates, then
 * the laid-out block, then whichever of the listing and symbols files were asked for. Each goes
 * through write_output, which opens, fills and closes one output of the run's prepared set, and
 * commit_outputs comes last. An early return therefore skips the commit, even when some outputs
 * were already written whole.
 */
#include "driver/listing.h"
#include "driver/run.h"
#include "driver/symbols.h"
#include "files/output_file.h"
#include "files/output_name.h"
#include "report/messages.h"

bool build_sfx(Run& run) {
    const int32_t block_base = run.invocation.block_base();
    const std::string& source_name = run.invocation.instrument_source;
    // The equates file: written, then its progress line, then closed.
    const std::string equates_name = replace_extension(source_name, "equ");
    if (!write_output(run, equates_name, {&msg::cant_create_equates, &msg::couldnt_make_equates},
                      [&](const TextSink& sink) {
                          warn_about_equate_names(run.instruments, source_name,
                                                  run.invocation.options.prefix, run.reporter);
                          sink(sfx_equates_text(run.instruments, block_base, source_name,
                                                run.invocation.options.prefix));
                          run.reporter.report({}, msg::saving_equates, {equates_name});
                      })) {
        return false;
    }
    const std::optional<InstrumentBlock> block = lay_out_instruments(
        run.instruments, run.invocation.instrument_source, true, block_base, run.reporter);
    if (!block) {
        run.reporter.report({}, msg::couldnt_generate_instrument_block);
        return false;
    }
    // A wrap doesn't stop the build here, but where warnings count as errors commit_outputs then
    // puts nothing in place.
    warn_if_sfx_wraps(run, *block, block_base);
    const std::string output_name = replace_extension(source_name, "sfx");
    run.reporter.report({}, msg::saving_sfx, {output_name});
    if (!write_output(run, output_name, {&msg::couldnt_write_sfx},
                      [&](const TextSink& sink) { sink(bytes_view(block->bytes)); })) {
        return false;
    }
    // Every file is written: only now do they replace the earlier ones.
    return write_listing_and_symbols(
               run,
               [&](const TextSink& sink) {
                   // The record is dereferenced without a check: this writer runs only when the
                   // listing option names a file, and Run creates the record under that same
                   // option.
                   write_sfx_listing({run.instruments, run.lists, *run.record}, block->bytes,
                                     block_base, output_name, sink);
               },
               [&](const TextSink& sink) {
                   sink(sfx_symbols_text(run.instruments, run.invocation, output_name,
                                         run.reporter));
               }) &&
           commit_outputs(run);
}
