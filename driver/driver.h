// The command: one whole run of the compiler, from the command line to the outputs.
#pragma once

#include <string>
#include <vector>

#include "io/reporter.h"

// Runs the compiler on the arguments after the program name; gives the exit status.
int run_bvxc(const std::vector<std::string>& args, Reporter& reporter);
