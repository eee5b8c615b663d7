// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The command line front end: options into one conversion request, then one engine call per
// file. Runs on the main thread.

#include "ImageConversion.h"

#include <filesystem>
#include <string>
#include <vector>

enum ExitStatus : int {
    kExitAllWritten = 0,
    kExitSomeFailed = 1,
    kExitUsage = 2,
};

struct CommandLineOptions {
    ImageConversion request; // the settings shared by every file
    std::filesystem::path outputFolder;
    std::vector<std::filesystem::path> files;
    bool showHelp = false;
    bool showVersion = false;
};

// Parses and validates the arguments (without the program name). Returns false with a message
// for the user when they are not usable.
bool ParseCommandLine(
    const std::vector<std::string>& arguments, CommandLineOptions& options, std::string& message);

std::string CommandLineUsage();

// The whole program: parse, convert every file, report failures on stderr. Returns the exit
// status.
int RunCommandLine(int argc, char** argv);
