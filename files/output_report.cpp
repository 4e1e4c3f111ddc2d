/*
 * Turns a failed output step into one reporter call: the step selects a message from the caller's
 * table and decides whether the system's error text goes with it.
 */
#include "files/output_report.h"

#include <cerrno>
#include <cstring>

std::string problem_reason(const OutputProblem& problem) {
    // An error of 0 is worded as EIO, since strerror(0) would describe no failure. The returned
    // string is a copy, because a later strerror call may overwrite its buffer.
    return std::strerror(problem.error != 0 ? problem.error : EIO);
}

void report_output_problem(Reporter& reporter, const OutputProblem& problem,
                           const OutputTexts& texts) {
    using Step = OutputProblem::Step;
    const Message* message = nullptr;
    // Cleared for steps whose message takes the name alone. For two outputs naming one file,
    // `error` is 0, so a reason would wrongly read as an I/O error.
    bool with_reason = true;
    switch (problem.step) {
        case Step::resolve:
            message = texts.unresolvable;
            break;
        case Step::overwrites_source:
            message = texts.overwrites_source;
            with_reason = false;
            break;
        case Step::same_file:
            message = texts.same_file;
            with_reason = false;
            break;
        case Step::another_users:
            message = texts.another_users;
            with_reason = false;
            break;
        case Step::make_beside:
            message = texts.cant_make_beside;
            break;
        case Step::create:
        case Step::write:
            message = texts.cant_write;
            break;
        case Step::keep_earlier:
            message = texts.cant_keep_earlier;
            break;
        case Step::no_longer_file:
            message = texts.no_longer_file;
            with_reason = false;
            break;
        case Step::put_in_place:
            message = texts.cant_put_in_place;
            break;
    }
    // A null entry in `texts` ends here silently, so the caller must print its own line for that
    // step.
    if (message == nullptr) {
        return;
    }
    const SourcePlace place{problem.name};
    if (with_reason) {
        reporter.report(place, *message, {problem.name, problem_reason(problem)});
    } else {
        reporter.report(place, *message, {problem.name});
    }
}
