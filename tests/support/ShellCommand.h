// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Runs a command line through the shell and keeps what it printed on each stream, for tests of
// the programs themselves.

#include "TestSupport.h"

#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>

struct ShellRun {
    int status = -1; // the exit status; -1 when the command did not exit
    std::string out;
    std::string errors;
};

// `command` run by /bin/sh; its standard error is added to the command as a redirection into a
// file of its own, so `command` must not end in one.
inline ShellRun RunShell(const std::string& command)
{
    ScratchFolder scratch;
    const std::filesystem::path errors = scratch / "stderr";
    ShellRun result;
    FILE* pipe = ::popen((command + " 2>'" + errors.string() + "'").c_str(), "r");
    if (!pipe)
        return result;
    std::array<char, 4096> buffer {};
    size_t n = 0;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        result.out.append(buffer.data(), n);
    const int status = ::pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(errors, std::ios::binary);
    result.errors.assign(std::istreambuf_iterator<char>(in), {});
    return result;
}
