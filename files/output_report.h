// How a program tells the problems of its outputs: each step in a message of the
// program's own catalogue, naming the output, so that the one-line forms give the
// output's name as the record's file.
#pragma once

#include "files/output_file.h"
#include "report/reporter.h"

// A program's message for each step that can fail. Each takes the output's name and,
// where marked, the system's reason after it; a step without a message is left to the
// lines the program prints of its own.
struct OutputTexts {
    const Message* unresolvable = nullptr;       // name, reason
    const Message* overwrites_source = nullptr;  // name
    const Message* same_file = nullptr;          // name
    const Message* another_users = nullptr;      // name
    const Message* cant_make_beside = nullptr;   // name, reason
    const Message* cant_write = nullptr;         // name, reason: not made, or not written whole
    const Message* cant_keep_earlier = nullptr;  // name, reason
    const Message* no_longer_file = nullptr;     // name
    const Message* cant_put_in_place = nullptr;  // name, reason
};

// Reports `problem` with the program's message for its step, if it has one.
void report_output_problem(Reporter& reporter, const OutputProblem& problem,
                           const OutputTexts& texts);

// The system's reason for a problem, as the messages give it.
std::string problem_reason(const OutputProblem& problem);
