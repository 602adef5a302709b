// Dispatch of the command line to play, sim, check, --help and --version.
#pragma once

#include <string>
#include <vector>

namespace railsite {

/// Runs the program for these arguments (without the program name); returns the exit status.
/// A wrong option or argument prints one line to stderr and returns 2.
int runCommandLine(const std::vector<std::string>& args);

}  // namespace railsite
