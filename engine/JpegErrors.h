// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// libjpeg's standard error handling ends the process; the engine's instead jumps back to the
// caller with the message kept. Warnings are counted by libjpeg (num_warnings) and never
// printed: the engine logs nothing. The caller sets `jump` with setjmp before any libjpeg call,
// and keeps only trivially destructible objects in that frame.

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>

struct JpegErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] inline void jpegErrorExit(j_common_ptr cinfo)
{
    auto* manager = reinterpret_cast<JpegErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, manager->message);
    std::longjmp(manager->jump, 1);
}

inline void jpegOutputMessage(j_common_ptr) { }

// Sets up `errors` and returns the libjpeg error manager to put in the codec's `err`.
inline jpeg_error_mgr* InitJpegErrorManager(JpegErrorManager& errors)
{
    jpeg_std_error(&errors.pub);
    errors.pub.error_exit = jpegErrorExit;
    errors.pub.output_message = jpegOutputMessage;
    errors.message[0] = '\0';
    return &errors.pub;
}

// A libjpeg output buffer (jpeg_mem_dest). It lives outside the function that calls setjmp, so
// its value is well defined after a longjmp, and it is freed whatever path is taken.
struct JpegMemory {
    unsigned char* buffer = nullptr;
    unsigned long size = 0;

    JpegMemory() = default;
    JpegMemory(const JpegMemory&) = delete;
    JpegMemory& operator=(const JpegMemory&) = delete;
    ~JpegMemory() { std::free(buffer); }
};
