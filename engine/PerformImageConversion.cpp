// SPDX-License-Identifier: GPL-3.0-or-later
#include "ImageConversion.h"
#include "ImageConversionContext.h"

#include <mutex>

bool EngineInitialize(const char* argv0)
{
    static std::once_flag once;
    static bool started = false;
    std::call_once(once, [argv0] { started = VIPS_INIT(argv0 ? argv0 : "kestrane") == 0; });
    return started;
}

void EngineThreadShutdown()
{
    vips_thread_shutdown();
}

bool PerformImageConversion(ImageConversion* request, std::string* reason)
{
    (void)request;
    if (reason)
        *reason = "not ready";
    return false;
}
