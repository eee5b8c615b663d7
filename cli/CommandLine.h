// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The command line front end: options into the settings of one run, the given files and
// folders into list entries, then the batch run, with a progress bar, Ctrl-C as Cancel, and an
// honest summary. Runs on the main thread; files convert in worker processes.

#include "BatchRun.h"
#include "ImageConversion.h"
#include "PlanFile.h"
#include "RenamePattern.h"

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
    std::vector<std::filesystem::path> files; // files and folders, in the order given
    RenameSettings rename;
    // The outputs of each source when the run writes several sizes (--size, or --preset given
    // more than once), in the order given; empty: the one output of `request`.
    std::vector<SizeVariant> variants;
    bool recursive = true;
    bool mirror = true;
    bool overwrite = false;
    bool keepDates = false;
    size_t jobs = 0; // 0: one a core
    bool dryRun = false;
    bool json = false;
    bool listPresets = false;
    bool undo = false; // undo a run: `undoJournal`, else the newest journal
    std::filesystem::path undoJournal;
    bool showHelp = false;
    bool showVersion = false;
    // --files-from: each list of names is read in place of its option, before `files[at]`.
    struct NameList {
        size_t at = 0;
        std::filesystem::path list; // "-": the standard input
    };
    std::vector<NameList> nameLists;
    bool nullSeparated = false; // --null: the lists hold names ended by NUL bytes, not lines
    std::filesystem::path planOut; // --plan-out: write the plan of the run, convert nothing
    std::filesystem::path plan; // --plan: convert the entries of this plan
    Shard shard; // --shard: the share of the entries to convert
    bool sharded = false; // --shard given
    bool mergeReports = false; // --merge-reports: `files` are --json summaries
};

// Parses and validates the arguments (without the program name). Returns false with a message
// for the user when they are not usable.
bool ParseCommandLine(
    const std::vector<std::string>& arguments, CommandLineOptions& options, std::string& message);

std::string CommandLineUsage();

// The names of a --files-from list: NUL-separated with `nullSeparated`, else one a line, where
// one CR that ends a line is no part of the name (lists written on Windows); empty names are
// left out, every other byte is kept. False with the reason when a name is longer than a path
// can be.
bool ReadNameList(std::istream& in, bool nullSeparated, std::vector<std::filesystem::path>& names,
    std::string& reason);

// The whole program: parse, convert every file, report failures on stderr. Returns the exit
// status.
int RunCommandLine(int argc, char** argv);
