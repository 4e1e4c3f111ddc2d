#include "driver/run.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "driver/driver.h"
#include "driver/options.h"
#include "files/output_file.h"
#include "report/exit_status.h"
#include "report/messages.h"

// While the reporter keeps going, a music build reads its track sources after an
// instrument source that failed, for their errors, and builds nothing.
bool compile_and_build(Run& run) {
    const Invocation& invocation = run.invocation;
    const std::string& name = invocation.instrument_source;
    std::optional<SourceFile> source = open_source(run, name);
    const bool read =
        source && compile_instrument_source(invocation.sfx_mode(), *source, run.instruments,
                                            run.reporter, run.line_record());
    if (!read) {
        const bool misread =
            source &&
            explain_failed_source(
                run, name, invocation.sfx_mode() ? SourceKind::sfx : SourceKind::instruments);
        if (invocation.sfx_mode() || !run.reporter.go_on()) {
            return false;
        }
        // A source that could not be opened or read defined nothing, and one that is no
        // instrument source (another encoding, CR line ends, another kind of source)
        // defined no name the tracks mean: the tracks are read for their own errors,
        // not for a `using` of every name they give.
        if (run.instruments.instrument_count() == 0 || misread) {
            run.instruments.mark_names_unknown();
        }
    }
    return invocation.sfx_mode() ? build_sfx(run) : build_music(run, read);
}

namespace {

// Reports the lines that say an output failed: the step that failed where it is one
// of putting it in place, then the output's own lines, which the one-line forms give
// the output's name and the system's reason.
void report_output_failure(Reporter& reporter, const FailureLines& failure,
                           const OutputProblem& problem) {
    report_output_problem(reporter, problem, bvxc_output_texts());
    const std::string reason = problem_reason(problem);
    for (const Message* line : failure) {
        reporter.report({problem.name, 0}, *line, {reason});
    }
}

}  // namespace

bool write_output(Run& run, const std::string& name, const FailureLines& failure,
                  const OutputWriter& writer) {
    const std::optional<std::size_t> output = run.outputs.find(name);
    if (!output) {
        report_output_failure(run.reporter, failure, {OutputProblem::Step::create, 0, name, 0});
        return false;
    }
    run.failure_lines[*output] = failure;
    Expected<OutputFile*, OutputProblem> file = run.outputs.open(*output);
    if (!file) {
        report_output_failure(run.reporter, failure, file.error());
        return false;
    }
    // A write that fails is told by the close.
    writer([&](std::string_view piece) { (void)(*file)->write(piece); });
    if (std::optional<OutputProblem> problem = (*file)->close()) {
        report_output_failure(run.reporter, failure, *problem);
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
        run.reporter.report({}, saving, {*name});
        return write_output(run, *name, {&failure}, writer);
    };
    const Options& options = run.invocation.options;
    return write_if_asked(options.listing, msg::saving_listing, msg::couldnt_write_listing,
                          listing) &&
           write_if_asked(options.symbols, msg::saving_symbols, msg::couldnt_write_symbols,
                          symbols);
}

bool commit_outputs(Run& run) {
    if (run.reporter.warnings_fail_run()) {
        run.reporter.report({}, msg::warnings_as_errors);
        return false;
    }
    const std::optional<OutputProblem> problem = run.outputs.commit();
    if (!problem) {
        return true;
    }
    report_output_failure(run.reporter, run.failure_lines[problem->output], *problem);
    return false;
}

std::optional<SourceFile> open_source(const Run& run, const std::string& name) {
    if (run.texts != nullptr) {
        if (const auto text = run.texts->find(name); text != run.texts->end()) {
            return SourceFile::from_text(text->second, name);
        }
    }
    std::optional<SourceFile> source = SourceFile::open(name);
    if (!source) {
        const int reason = errno != 0 ? errno : ENOENT;
        run.reporter.report({name, 0}, msg::cant_open_source, {std::strerror(reason)});
    }
    return source;
}

std::optional<InstrumentBlock> lay_out_instruments(const InstrumentTable& instruments,
                                                   std::string_view source, bool with_priorities,
                                                   int32_t block_base, Reporter& reporter) {
    const std::size_t count = instruments.instrument_count();
    if (count == 0) {
        // The one-line forms name the source, which has no line to point at.
        reporter.report({std::string(source)}, msg::no_instruments, {});
        return std::nullopt;
    }
    const std::size_t size = instrument_block_size(instruments, with_priorities);
    reporter.report({}, msg::instruments_found, {std::to_string(count)});
    reporter.report({}, msg::instrument_table_size, {std::to_string(size)});
    if (size > kMaxOutputSize) {
        reporter.report({}, msg::instrument_table_too_large,
                        {std::to_string(size - kMaxOutputSize)});
        return std::nullopt;
    }
    return build_instrument_block(instruments, with_priorities, block_base);
}

int run_bvxc(const std::vector<std::string>& command_line, Reporter& reporter, FileSystem& files) {
    std::optional<OptionsAndArguments> parsed = parse_command_line(command_line, reporter);
    if (!parsed) {
        return kExitFailure;
    }
    if (parsed->options.help) {
        return reporter.answer(msg::help, options_help(), msg::couldnt_write_standard_output);
    }
    if (parsed->options.version) {
        return reporter.answer(msg::version, BVXC_VERSION, msg::couldnt_write_standard_output);
    }
    // From the command line on: the base address as written may be warned of.
    reporter.set_warnings(parsed->options.warnings, parsed->options.warnings_are_errors);
    std::optional<Invocation> invocation = read_invocation(std::move(*parsed), reporter);
    if (!invocation) {
        return kExitFailure;
    }
    // Before any source is opened: no output may be one of them.
    std::optional<OutputSet> outputs = prepare_outputs(*invocation, reporter, files);
    if (!outputs) {
        return kExitFailure;
    }
    reporter.set_max_errors(invocation->options.max_errors);
    bool built = false;
    {
        Run run(reporter, *invocation, std::move(*outputs));
        try {
            built = compile_and_build(run);
        } catch (const std::bad_alloc&) {
            reporter.report({}, msg::out_of_memory);
        }
        // Everything is printed before the run's tables end with it; standard output
        // that can't be written does not fail a build whose outputs are written.
        reporter.flush();
    }
    return built ? kExitSuccess : kExitFailure;
}
