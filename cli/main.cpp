// SPDX-License-Identifier: GPL-3.0-or-later
#include "CommandLine.h"

// Hands the whole run to RunCommandLine, whose exit status becomes the process's.
int main(int argc, char** argv)
{
    return RunCommandLine(argc, argv);
}
