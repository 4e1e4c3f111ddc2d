// The command: one whole run of the compiler, from the command line to the outputs.
#pragma once

#include <string>
#include <vector>

#include "files/file_system.h"
#include "report/reporter.h"

// Runs the compiler on the arguments after the program name; gives the exit status.
// Every output goes through `files`.
int run_bvxc(const std::vector<std::string>& args, Reporter& reporter,
             FileSystem& files = system_file_system());
