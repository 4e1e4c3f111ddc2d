#include "driver/run.h"

#include <new>

#include "driver/driver.h"
#include "driver/options.h"
#include "io/exit_status.h"
#include "io/messages.h"
#include "io/output_file.h"

namespace {

// Reading and building, once the base address is known; false after any failure.
bool compile_and_build(Run& run, const std::vector<std::string>& args, uint16_t base_address) {
    const bool sfx_mode = args.size() == 2;
    const int32_t block_base = sfx_mode ? base_address : base_address + 16;
    const std::string& instrument_source = sfx_mode ? args[1] : args[2];
    run.instrument_source = instrument_source;
    std::optional<SourceFile> source = open_source(instrument_source, run.reporter);
    if (!source || !compile_instrument_source(sfx_mode, *source, run.instruments, run.cursor,
                                              run.reporter, run.line_record())) {
        return false;
    }
    if (sfx_mode) {
        return build_sfx(run, block_base, instrument_source);
    }
    const std::vector<std::string> tracks(args.begin() + 3, args.end());
    return build_music(run, base_address, block_base, args[1], tracks);
}

}  // namespace

bool write_output(Run& run, const std::string& name, OutputFile::Mode mode, FailureLines failure,
                  const OutputWriter& writer) {
    OutputFile* file = run.outputs.create(name, mode, failure);
    bool wrote = file != nullptr;
    if (file != nullptr) {
        writer([&](std::string_view piece) { wrote = file->write(piece) && wrote; });
    }
    if (file == nullptr || !file->close() || !wrote) {
        for (const Message* line : failure) {
            run.reporter.report(*line);
        }
        return false;
    }
    return true;
}

bool write_listing_and_symbols(Run& run, const OutputWriter& listing, const OutputWriter& symbols) {
    const auto write_if_asked = [&run](const std::optional<std::string>& name,
                                       const Message& saving, const Message& failure,
                                       const OutputWriter& writer) {
        if (!name) {
            return true;
        }
        run.reporter.report(saving, {*name});
        return write_output(run, *name, OutputFile::Mode::text, {&failure}, writer);
    };
    return write_if_asked(run.options.listing, msg::saving_listing, msg::couldnt_write_listing,
                          listing) &&
           write_if_asked(run.options.symbols, msg::saving_symbols, msg::couldnt_write_symbols,
                          symbols);
}

bool commit_outputs(Run& run) {
    if (run.reporter.warnings_fail_run()) {
        run.reporter.report(msg::warnings_as_errors);
        return false;
    }
    const OutputFile* failed = run.outputs.commit();
    if (failed == nullptr) {
        return true;
    }
    for (const Message* line : failed->failure()) {
        run.reporter.report(*line);
    }
    return false;
}

std::optional<SourceFile> open_source(const std::string& name, Reporter& reporter) {
    std::optional<SourceFile> source = SourceFile::open(name);
    if (!source) {
        reporter.report(msg::cant_open_source, {name});
    }
    return source;
}

std::optional<InstrumentBlock> lay_out_instruments(Run& run, bool with_priorities,
                                                   int32_t block_base) {
    const std::size_t count = run.instruments.instrument_count();
    if (count == 0) {
        run.reporter.report(msg::no_instruments);
        return std::nullopt;
    }
    const std::size_t size = instrument_block_size(run.instruments, with_priorities);
    run.reporter.report(msg::instruments_found, {std::to_string(count)});
    run.reporter.report(msg::instrument_table_size, {std::to_string(size)});
    if (size > kMaxOutputSize) {
        run.reporter.report(msg::instrument_table_too_large,
                            {std::to_string(size - kMaxOutputSize)});
        return std::nullopt;
    }
    return build_instrument_block(run.instruments, with_priorities, block_base);
}

int run_bvxc(const std::vector<std::string>& command_line, Reporter& reporter) {
    std::optional<CommandLine> parsed = parse_command_line(command_line, reporter);
    if (!parsed) {
        return kExitFailure;
    }
    if (parsed->options.help || parsed->options.version) {
        if (parsed->options.help) {
            reporter.report(msg::help, {options_help()});
        } else {
            reporter.report(msg::version, {BVXC_VERSION});
        }
        // The answer is all such a run makes: one that can't be shown fails.
        if (!reporter.flush_out()) {
            reporter.report(msg::couldnt_write_standard_output);
            return kExitFailure;
        }
        return kExitSuccess;
    }
    const std::vector<std::string>& args = parsed->arguments;
    if (args.size() != 2 && (args.size() < 4 || args.size() > 7)) {
        reporter.report(msg::usage);
        return kExitFailure;
    }
    reporter.report(args.size() == 2 ? msg::sfx_mode : msg::music_mode);
    const std::optional<uint16_t> base = parse_base_address(args[0]);
    if (!base) {
        reporter.report(msg::invalid_base_address);
        return kExitFailure;
    }
    // Before any source is opened: no output may be one of them.
    std::vector<std::string> outputs = output_names(args);
    for (const std::optional<std::string>& extra :
         {parsed->options.listing, parsed->options.symbols}) {
        if (extra) {
            outputs.push_back(*extra);
        }
    }
    if (!outputs_spare_sources(outputs, source_names(args), reporter)) {
        return kExitFailure;
    }
    reporter.set_warnings(parsed->options.warnings, parsed->options.warnings_are_errors);
    bool built = false;
    {
        Run run(reporter, std::move(parsed->options));
        try {
            built = compile_and_build(run, args, *base);
        } catch (const std::bad_alloc&) {
            reporter.report(msg::out_of_memory);
        }
        // Everything is printed before the run's tables end with it; standard output
        // that can't be written does not fail a build whose outputs are written.
        reporter.flush();
    }
    return built ? kExitSuccess : kExitFailure;
}
