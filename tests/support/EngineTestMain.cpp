// SPDX-License-Identifier: GPL-3.0-or-later
#include "ImageConversion.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Exits with 2 when initialization fails, so it differs from the 1 that failed tests return.
    if (!EngineInitialize(argv[0]))
        return 2;
    return RUN_ALL_TESTS();
}
