// SPDX-License-Identifier: GPL-3.0-or-later
#include "FailureReason.h"

#include <algorithm>
#include <cerrno>
#include <initializer_list>
#include <optional>
#include <system_error>

namespace {

bool startsWith(const std::string& text, const char* prefix)
{
    return text.rfind(prefix, 0) == 0;
}

bool containsAny(const std::string& text, std::initializer_list<const char*> words)
{
    return std::any_of(words.begin(), words.end(),
        [&text](const char* word) { return text.find(word) != std::string::npos; });
}

// The text without the names it quotes (libvips quotes "like this", ImageMagick `like this'),
// and without a leading file name (libtiff writes "/path/file.tif: bad seek"), in lower case:
// what the words say, whatever the files are called.
std::string wordsOf(const std::string& text)
{
    std::string out;
    char closing = 0;
    for (const char c : text) {
        if (closing) {
            if (c == closing)
                closing = 0;
            continue;
        }
        if (c == '"' || c == '`') {
            closing = c == '"' ? '"' : '\'';
            continue;
        }
        out += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    if (!out.empty() && out[0] == '/') {
        const size_t colon = out.find(": ");
        out.erase(0, colon == std::string::npos ? out.size() : colon + 2);
    }
    return out;
}

// The system's message for an error of reading or writing files that `text` quotes, if any.
std::optional<std::string> systemMessage(const std::string& text)
{
    for (const int error : { EACCES, EPERM, ENOENT, ENOTDIR, EISDIR, ENAMETOOLONG, ELOOP, EIO,
             ENOSPC, EDQUOT, EROFS, EFBIG, EMFILE, ENFILE, ENXIO, ESTALE, EXDEV, EBUSY, ETXTBSY }) {
        const std::string message = std::generic_category().message(error);
        if (text.find(message) != std::string::npos)
            return message;
    }
    return std::nullopt;
}

// Whether the text is a library's (a domain before a colon: "VipsJpeg: ...", "gifload: ...",
// ImageMagick's "... @ error/file.c/Function/line") rather than a sentence of ours.
bool isLibraryText(const std::string& text)
{
    if (text.find(" @ ") != std::string::npos)
        return true;
    const size_t colon = text.find(": ");
    return colon != std::string::npos && colon > 0
        && text.find(' ') > colon; // one word, then the colon
}

} // namespace

std::string CouldNotBeRead(int error)
{
    return "could not be read: " + std::generic_category().message(error);
}

std::string CouldNotBeWritten(int error)
{
    return "could not be written: " + std::generic_category().message(error);
}

FailureReason ExplainFailure(const std::string& text)
{
    if (text.empty())
        return { "the conversion failed", {} };
    const std::string words = wordsOf(text);
    // Already plain (this function's own answers, and sentences that start with one).
    for (const char* plain :
        { kReasonDamaged, kReasonUnsupported, kReasonTooLarge, kReasonSizeTooSmall,
            "could not be read", "could not be written", "the file does not exist", "not a file",
            "the decoder", "the worker", "cannot start", "the conversion failed",
            // The target file size's sentences (FileSizeTarget.h).
            "even at the lowest quality", "even reduced to one pixel", "the output is" }) {
        if (startsWith(words, plain))
            return { text, {} };
    }
    const auto explained = [&text](std::string reason) {
        return FailureReason { std::move(reason), text };
    };

    // Writing: the sentences of our writer, which name the system's reason.
    if (containsAny(words,
            { "cannot create", "cannot write", "cannot replace", "cannot rename", "cannot link",
                "cannot move", "destination folder", "a folder is in the way" })) {
        if (const auto message = systemMessage(text))
            return explained("could not be written: " + *message);
        if (containsAny(words, { "destination folder does not exist" }))
            return explained("could not be written: the destination folder does not exist");
        if (containsAny(words, { "a folder is in the way" }))
            return explained("could not be written: a folder is in the way");
        return explained("could not be written");
    }
    // Reading: a system error while the source was read.
    if (const auto message = systemMessage(text))
        return explained("could not be read: " + *message);

    if (containsAny(words,
            { "too large", "too big", "exceeds", "limit", "out of memory", "memory allocation",
                "cannot allocate", "not enough memory", "more memory", "insufficient memory",
                "unsufficient memory", "bomb" }))
        return explained(kReasonTooLarge);
    if (containsAny(words,
            { "not a known file format", "no decode delegate", "not an image", "not supported",
                "unsupported", "cannot be read from this format", "format that cannot be read",
                "unknown file format", "no loader", "not recognised", "not recognized" }))
        return explained(kReasonUnsupported);
    if (containsAny(words,
            { "premature end", "truncated", "corrupt", "damaged", "unexpected end", "end of file",
                "read error", "bad seek", "invalid", "insufficient", "improper", "unable to read",
                "error reading", "missing", "cannot handle", "differ in", "not enough data",
                "too short", "broken", "out of bounds", "cannot be decoded", "could not be decoded",
                "decoding failed", "failed to decode", "unable to decode", "crc", "bogus",
                "malformed", "no frames", "inconsistent", "has no image", "has no pixels",
                "no pixels", "libpng", "unexpected", "bad magic", "unable to parse",
                "failed to parse", "parse error" }))
        return explained(kReasonDamaged);

    // A library's words that say nothing we know: a decoder's refusal reads as damage, any other
    // library's as a failed conversion. Our own sentences stay as they are.
    if (isLibraryText(text)) {
        const std::string domain = words.substr(0, words.find(':'));
        if (containsAny(domain, { "load", "2vips", "vipsjpeg", "vipspng", "magick", "raw", "exr" }))
            return explained(kReasonDamaged);
        return explained("the conversion failed");
    }
    return { text, {} };
}
