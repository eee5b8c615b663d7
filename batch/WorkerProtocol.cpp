// SPDX-License-Identifier: GPL-3.0-or-later
#include "WorkerProtocol.h"

#include "FileHelpers.h"
#include "ImageSource.h"

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// The fields of a conversion job and of its answer.
constexpr size_t kConvertJobFields = 24;
// The 24 job fields are the word "convert", the source, the destination and 21 numbers, in the
// order EncodeConvertJob writes them. The 5 result fields are the status word, the reason, the
// origin, the quality and the byte count.
constexpr size_t kConvertResultFields = 5;
// More outputs of one source than anyone asks for: a larger count is a malformed message.
constexpr int64_t kMaxSetOutputs = 64;

// 64 MiB, that is 67,108,864 bytes. Both sides enforce it. The writer refuses to send a bigger
// frame, and the reader checks a frame's size against it before allocating space for it.
constexpr uint32_t kMaxFrame = 64u << 20;

// Keeps reading until `size` bytes have arrived and retries reads broken by a signal. End of
// stream (a read of 0) and any other error both return false, even midway through. The bytes
// already read are then dropped without any count.
bool readAll(int fd, void* data, size_t size)
{
    auto* bytes = static_cast<uint8_t*>(data);
    while (size > 0) {
        const ssize_t n = ::read(fd, bytes, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// std::to_chars writes the shortest text that parses back to the same double, so `parse` on the
// other side rebuilds the exact value. On failure it writes "0".
std::string number(double value)
{
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? std::string(buffer, end) : "0";
}

std::string number(int64_t value)
{
    return std::to_string(value);
}

// Succeeds only when from_chars consumes the whole text. Empty text, trailing characters as in
// "12x", a leading space or '+', and out-of-range values all fail.
template <typename T> bool parse(const std::string& text, T& value)
{
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

} // namespace

// Frame layout, with every word a 4-byte big-endian number: the byte total of what follows, the
// field count, then for each field its length and its bytes. For example, {"ok", ""} gives total =
// 4 + (4+2) + (4+0) = 14, so the frame is 18 bytes long.
bool WriteWorkerMessage(int fd, const WorkerMessage& message)
{
    std::string frame;
    auto put = [&frame](uint32_t value) {
        const char bytes[4]
            = { char(value >> 24), char(value >> 16), char(value >> 8), char(value) };
        frame.append(bytes, 4);
    };
    // Starts at 4 for the count word. The total leaves out its own 4 bytes.
    size_t total = 4;
    for (const auto& field : message)
        total += 4 + field.size();
    // An oversized message is refused here, without writing anything, so the reader never meets a
    // frame above its own limit.
    if (total > kMaxFrame)
        return false;
    put(static_cast<uint32_t>(total));
    put(static_cast<uint32_t>(message.size()));
    for (const auto& field : message) {
        put(static_cast<uint32_t>(field.size()));
        frame += field;
    }
    return WriteAll(fd, frame.data(), frame.size());
}

std::optional<WorkerMessage> ReadWorkerMessage(int fd)
{
    uint8_t header[4];
    if (!readAll(fd, header, 4))
        return std::nullopt;
    const uint32_t total = uint32_t(header[0]) << 24 | uint32_t(header[1]) << 16
        | uint32_t(header[2]) << 8 | uint32_t(header[3]);
    // Anything under 4 cannot even hold the count word. The upper bound is checked before `frame`
    // is allocated, so a corrupt header cannot force a huge allocation.
    if (total < 4 || total > kMaxFrame)
        return std::nullopt;
    std::string frame(total, '\0');
    if (!readAll(fd, frame.data(), total))
        return std::nullopt;
    size_t at = 0;
    // Reads one big-endian word at `at` and moves past it. It fails once fewer than 4 bytes
    // remain, so a count that is too big ends at the end of the frame instead of running past it.
    auto get = [&frame, &at](uint32_t& value) {
        if (at + 4 > frame.size())
            return false;
        const auto* b = reinterpret_cast<const uint8_t*>(frame.data() + at);
        value = uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | uint32_t(b[3]);
        at += 4;
        return true;
    };
    uint32_t count = 0;
    if (!get(count))
        return std::nullopt;
    WorkerMessage message;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t size = 0;
        // `at` never exceeds the frame size after a successful `get`. That makes the subtraction
        // safe, where `at + size` could wrap around.
        if (!get(size) || size > frame.size() - at)
            return std::nullopt;
        message.emplace_back(frame.substr(at, size));
        at += size;
    }
    // Bytes left over after the last field make the frame malformed, just as missing bytes do.
    if (at != frame.size())
        return std::nullopt;
    return message;
}

// The field order must match DecodeConvertJob index by index. Booleans travel as 0 or 1. The
// modification time travels as the raw tick count of the file clock, and as 0 when there is none.
WorkerMessage EncodeConvertJob(const std::string& source, const std::string& destination,
    const ImageConversion& request, const FileAttributes* attributes)
{
    const ImageResizeOptions& r = request.resize;
    const bool hasTime = attributes && attributes->hasModificationTime;
    const int64_t time = hasTime
        ? static_cast<int64_t>(attributes->modificationTime.time_since_epoch().count())
        : 0;
    return { "convert", source, destination, number(int64_t(request.options.outputType)),
        number(request.options.quality), number(int64_t(request.options.preserveMetadata)),
        number(int64_t(r.keepProportions)), number(int64_t(r.resample)),
        number(int64_t(r.upsample)), number(int64_t(r.sharpen)), number(r.resolution),
        number(r.width), number(r.height), number(int64_t(r.sizeFormatType)),
        number(int64_t(r.scaleOption)), number(static_cast<int64_t>(request.maxSourcePixels)),
        number(int64_t(hasTime)), number(time), number(int64_t(request.fillDestination)),
        number(int64_t(request.options.removePersonalData)),
        number(static_cast<int64_t>(request.options.maxFileBytes)),
        number(int64_t(request.options.shrinkToFitFileBytes)),
        number(int64_t(request.options.copyUnchanged)),
        number(int64_t(request.options.neverLarger)) };
}

// Returns false unless there are exactly 24 fields and the first is "convert". Some values are
// parsed straight into `request`, so after a false return the request may be partly overwritten.
bool DecodeConvertJob(const WorkerMessage& m, std::string& source, std::string& destination,
    ImageConversion& request, std::optional<FileAttributes>& attributes)
{
    if (m.size() != kConvertJobFields || m[0] != "convert")
        return false;
    source = m[1];
    destination = m[2];
    int64_t outputType = 0, preserve = 0, keep = 0, resample = 0, upsample = 0, sharpen = 0;
    int64_t unit = 0, option = 0, maxPixels = 0, hasTime = 0, time = 0, fill = 0;
    int64_t personal = 0, maxBytes = 0, shrink = 0, copyUnchanged = 0, neverLarger = 0;
    ImageResizeOptions& r = request.resize;
    const bool ok = parse(m[3], outputType) && parse(m[4], request.options.quality)
        && parse(m[5], preserve) && parse(m[6], keep) && parse(m[7], resample)
        && parse(m[8], upsample) && parse(m[9], sharpen) && parse(m[10], r.resolution)
        && parse(m[11], r.width) && parse(m[12], r.height) && parse(m[13], unit)
        && parse(m[14], option) && parse(m[15], maxPixels) && parse(m[16], hasTime)
        && parse(m[17], time) && parse(m[18], fill) && parse(m[19], personal)
        && parse(m[20], maxBytes) && parse(m[21], shrink) && parse(m[22], copyUnchanged)
        && parse(m[23], neverLarger);
    // Negative values are rejected before the casts to unsigned below, where -1 would otherwise
    // become a huge limit.
    if (!ok || maxPixels < 0 || maxBytes < 0)
        return false;
    request.options.outputType = static_cast<int32_t>(outputType);
    request.options.preserveMetadata = preserve != 0;
    r.keepProportions = keep != 0;
    r.resample = resample != 0;
    r.upsample = upsample != 0;
    r.sharpen = sharpen != 0;
    r.sizeFormatType = static_cast<int32_t>(unit);
    r.scaleOption = static_cast<int32_t>(option);
    request.maxSourcePixels = static_cast<uint64_t>(maxPixels);
    request.fillDestination = fill != 0;
    request.options.removePersonalData = personal != 0;
    request.options.maxFileBytes = static_cast<uint64_t>(maxBytes);
    request.options.shrinkToFitFileBytes = shrink != 0;
    request.options.copyUnchanged = copyUnchanged != 0;
    request.options.neverLarger = neverLarger != 0;
    // Cleared first, so a value from an earlier call does not survive a job that carries no time.
    attributes.reset();
    if (hasTime) {
        FileAttributes a;
        a.hasModificationTime = true;
        // Rebuilds the time point from the tick count written by EncodeConvertJob.
        a.modificationTime
            = std::filesystem::file_time_type(std::filesystem::file_time_type::duration(time));
        attributes = a;
    }
    return true;
}

// Each output becomes one full conversion job. It takes its options, resize and destination from
// the output, and every other setting from `shared`. For example, 3 outputs give 2 + 3 × 24 = 74
// fields.
WorkerMessage EncodeConvertSetJob(const std::string& source, const ImageConversion& shared,
    const std::vector<ConversionOutput>& outputs, const FileAttributes* attributes)
{
    WorkerMessage message = { "convert-set", number(static_cast<int64_t>(outputs.size())) };
    for (const ConversionOutput& output : outputs) {
        ImageConversion request = shared;
        request.options = output.options;
        request.resize = output.resize;
        const WorkerMessage one
            = EncodeConvertJob(source, output.destinationURL.string(), request, attributes);
        message.insert(message.end(), one.begin(), one.end());
    }
    return message;
}

bool DecodeConvertSetJob(const WorkerMessage& m, std::string& source, ImageConversion& shared,
    std::vector<ConversionOutput>& outputs, std::optional<FileAttributes>& attributes)
{
    int64_t count = 0;
    // The count must be between 1 and kMaxSetOutputs, and the message must hold exactly that many
    // 24-field jobs after the two header fields.
    if (m.size() < 2 || m[0] != "convert-set" || !parse(m[1], count) || count < 1
        || count > kMaxSetOutputs || m.size() != 2 + static_cast<size_t>(count) * kConvertJobFields)
        return false;
    outputs.assign(static_cast<size_t>(count), ConversionOutput {});
    for (size_t i = 0; i < outputs.size(); ++i) {
        const auto begin = m.begin() + 2 + static_cast<std::ptrdiff_t>(i * kConvertJobFields);
        const WorkerMessage one(begin, begin + kConvertJobFields);
        std::string oneSource;
        std::string destination;
        // Each job decodes into a fresh request. `attributes` is overwritten by every job, and the
        // encoder gives all of them the same value.
        ImageConversion request {};
        if (!DecodeConvertJob(one, oneSource, destination, request, attributes))
            return false;
        // The first job supplies the source and the shared settings, such as maxSourcePixels and
        // fillDestination. Later jobs add only their options, resize and destination, and they
        // must name the same source.
        if (i == 0) {
            source = oneSource;
            shared = request;
        } else if (oneSource != source) {
            return false;
        }
        outputs[i].options = request.options;
        outputs[i].resize = request.resize;
        outputs[i].destinationURL = destination;
    }
    return true;
}

// Writes "set", the count, then one 5-field conversion result per output, in the same order as the
// job's outputs.
WorkerMessage EncodeConvertSetResult(const std::vector<ConversionOutput>& outputs)
{
    WorkerMessage message = { "set", number(static_cast<int64_t>(outputs.size())) };
    for (const ConversionOutput& output : outputs) {
        const WorkerMessage one
            = EncodeConvertResult(output.written, output.reason, output.outcome);
        message.insert(message.end(), one.begin(), one.end());
    }
    return message;
}

bool DecodeConvertSetResult(const WorkerMessage& m, std::vector<ConversionOutput>& outputs)
{
    int64_t count = 0;
    // The caller's `outputs` must already have as many entries as the answer holds. For example, 2
    // outputs need exactly 2 + 2 × 5 = 12 fields.
    if (m.size() < 2 || m[0] != "set" || !parse(m[1], count)
        || count != static_cast<int64_t>(outputs.size())
        || m.size() != 2 + outputs.size() * kConvertResultFields)
        return false;
    for (size_t i = 0; i < outputs.size(); ++i) {
        const auto begin = m.begin() + 2 + static_cast<std::ptrdiff_t>(i * kConvertResultFields);
        const WorkerMessage one(begin, begin + kConvertResultFields);
        // Only written, reason and outcome are filled in. The options, resize and destination of
        // each output stay as the caller set them.
        if (!DecodeConvertResult(one, outputs[i].written, outputs[i].reason, &outputs[i].outcome))
            return false;
    }
    return true;
}

WorkerMessage EncodeProbeJob(const std::string& file)
{
    // AnswerWorkerJob treats this as a probe only when it has exactly these 2 fields.
    return { "probe", file };
}

WorkerMessage EncodeProbeResult(bool ok, const ImageSourceInfo& info)
{
    // Seven fields: the status word, five numbers and the error text, which is sent unchanged as
    // the last field.
    return { ok ? "ok" : "failed", number(int64_t(info.hasImage)), number(int64_t(info.pixelsWide)),
        number(int64_t(info.pixelsHigh)), number(info.dpiX), number(int64_t(info.orientation)),
        info.error };
}

bool DecodeProbeResult(const WorkerMessage& m, bool& ok, ImageSourceInfo& info)
{
    if (m.size() != 7 || (m[0] != "ok" && m[0] != "failed"))
        return false;
    ok = m[0] == "ok";
    int64_t hasImage = 0, wide = 0, high = 0, orientation = 0;
    // The parsed values are stored only after all five parse. `ok` is already set by then, even
    // when this returns false.
    if (!parse(m[1], hasImage) || !parse(m[2], wide) || !parse(m[3], high)
        || !parse(m[4], info.dpiX) || !parse(m[5], orientation))
        return false;
    info.hasImage = hasImage != 0;
    info.pixelsWide = static_cast<int>(wide);
    info.pixelsHigh = static_cast<int>(high);
    info.orientation = static_cast<int32_t>(orientation);
    info.error = m[6];
    return true;
}

WorkerMessage EncodeConvertResult(
    bool ok, const std::string& reason, const ConversionOutcome& outcome)
{
    // The reason is sent for "ok" as well as for "failed".
    return { ok ? "ok" : "failed", reason, number(int64_t(outcome.origin)),
        number(int64_t(outcome.quality)), number(static_cast<int64_t>(outcome.bytes)) };
}

bool DecodeConvertResult(
    const WorkerMessage& m, bool& ok, std::string& reason, ConversionOutcome* outcome)
{
    if (m.size() != kConvertResultFields || (m[0] != "ok" && m[0] != "failed"))
        return false;
    int64_t origin = 0, quality = 0, bytes = 0;
    // The origin must lie between 0 and kOutputSourceSmaller, the quality between 0 and 100, and
    // the byte count must not be negative. Every check runs before any output is written, so a
    // false return leaves `ok`, `reason` and `outcome` untouched.
    if (!parse(m[2], origin) || !parse(m[3], quality) || !parse(m[4], bytes) || origin < 0
        || origin > kOutputSourceSmaller || quality < 0 || quality > 100 || bytes < 0)
        return false;
    ok = m[0] == "ok";
    reason = m[1];
    if (outcome)
        *outcome = { static_cast<int32_t>(origin), static_cast<int32_t>(quality),
            static_cast<uint64_t>(bytes) };
    return true;
}

namespace {

// Three fields per picture: width, height and the RGBA bytes.
void appendPixels(WorkerMessage& message, const PreviewPixels& pixels)
{
    message.push_back(number(int64_t(pixels.width)));
    message.push_back(number(int64_t(pixels.height)));
    message.push_back(pixels.rgba);
}

bool parsePixels(const WorkerMessage& m, size_t at, PreviewPixels& pixels)
{
    int64_t width = 0, height = 0;
    // The sides are bounded before the product is taken. A zero side is allowed, which gives an
    // empty picture with no bytes. Otherwise the bytes must be exactly width × height × 4. The
    // caller must make sure fields at..at+2 exist.
    if (!parse(m[at], width) || !parse(m[at + 1], height) || width < 0 || height < 0
        || width > kMaxPreviewSide || height > kMaxPreviewSide
        || m[at + 2].size() != static_cast<size_t>(width * height * 4))
        return false;
    pixels.width = static_cast<int>(width);
    pixels.height = static_cast<int>(height);
    pixels.rgba = m[at + 2];
    return true;
}

std::optional<WorkerMessage> answerPreviewJob(const WorkerMessage& message)
{
    PreviewJob job;
    if (!DecodePreviewJob(message, job))
        return std::nullopt;
    // The source travels as its own field rather than inside the request, so it is put back here
    // before rendering.
    job.request.sourceURL = job.source;
    PreviewResult result;
    std::string reason;
    const bool ok = RenderConversionPreview(job.request, job.extension, job.folder, job.viewWidth,
        job.viewHeight, job.withOriginal, result, &reason);
    return EncodePreviewResult(ok, reason, result);
}

} // namespace

WorkerMessage EncodeThumbnailJob(const std::string& file, int displaySide, bool lowPriority)
{
    // Four fields. answerThumbnailJob rejects any other count.
    return { "thumbnail", file, number(int64_t(displaySide)), number(int64_t(lowPriority)) };
}

WorkerMessage EncodeThumbnailResult(
    bool ok, const ListThumbnail& thumbnail, const std::string& reason)
{
    // A failure carries only its reason, in 2 fields. A success carries 5, ending with "cache" or
    // "made".
    if (!ok)
        return { "failed", reason };
    return { "ok", number(int64_t(thumbnail.width)), number(int64_t(thumbnail.height)),
        std::string(thumbnail.rgba.begin(), thumbnail.rgba.end()),
        thumbnail.origin == ThumbnailOrigin::Cache ? "cache" : "made" };
}

bool DecodeThumbnailResult(
    const WorkerMessage& m, bool& ok, ListThumbnail& thumbnail, std::string& reason)
{
    // The outputs are reset first. A true return with `ok` false means a well-formed failure
    // answer, not a malformed one.
    thumbnail = ListThumbnail {};
    reason.clear();
    if (m.size() == 2 && m[0] == "failed") {
        ok = false;
        reason = m[1];
        return true;
    }
    int64_t width = 0, height = 0;
    // The limit of 256 on each side matches the side limit of answerThumbnailJob. For example, a
    // 2×3 thumbnail must bring exactly 24 bytes.
    if (m.size() != 5 || m[0] != "ok" || !parse(m[1], width) || !parse(m[2], height) || width < 1
        || height < 1 || width > 256 || height > 256 || m[3].size() != size_t(width * height * 4)
        || (m[4] != "cache" && m[4] != "made"))
        return false;
    ok = true;
    thumbnail.width = static_cast<int>(width);
    thumbnail.height = static_cast<int>(height);
    thumbnail.rgba.assign(m[3].begin(), m[3].end());
    thumbnail.origin = m[4] == "cache" ? ThumbnailOrigin::Cache : ThumbnailOrigin::Made;
    return true;
}

namespace {

std::optional<WorkerMessage> answerThumbnailJob(const WorkerMessage& job)
{
    int64_t side = 0, lowPriority = 0;
    // The side must be between 1 and 256, which rules out a zero or negative size before any work
    // starts.
    if (job.size() != 4 || !parse(job[2], side) || !parse(job[3], lowPriority) || side < 1
        || side > 256)
        return std::nullopt;
    // Raising the nice value is allowed to everyone; a worker that is already lower stays so.
    if (lowPriority && ::getpriority(PRIO_PROCESS, 0) < 10)
        ::setpriority(PRIO_PROCESS, 0, 10);
    ListThumbnailRequest request;
    request.file = job[1];
    request.displaySide = static_cast<int>(side);
    // The flavour is derived from the requested side, not sent by the batch.
    request.flavour = ThumbnailFlavourFor(request.displaySide);
    ListThumbnail thumbnail;
    std::string reason;
    const bool ok = MakeListThumbnail(request, thumbnail, &reason);
    return EncodeThumbnailResult(ok, thumbnail, reason);
}

} // namespace

WorkerMessage EncodePreviewJob(const PreviewJob& job)
{
    // Seven preview fields come first, followed by a complete 24-field conversion job with an
    // empty destination and no time, which makes 31 fields.
    WorkerMessage message = { "preview", job.source, job.extension, number(int64_t(job.viewWidth)),
        number(int64_t(job.viewHeight)), number(int64_t(job.withOriginal)), job.folder };
    const WorkerMessage convert = EncodeConvertJob(job.source, std::string(), job.request, nullptr);
    message.insert(message.end(), convert.begin(), convert.end());
    return message;
}

bool DecodePreviewJob(const WorkerMessage& m, PreviewJob& job)
{
    if (m.size() < 7 || m[0] != "preview")
        return false;
    int64_t width = 0, height = 0, original = 0;
    if (!parse(m[3], width) || !parse(m[4], height) || !parse(m[5], original) || width < 1
        || height < 1 || width > kMaxPreviewSide || height > kMaxPreviewSide)
        return false;
    // DecodeConvertJob requires exactly 24 fields here, so a preview job must have exactly 31. The
    // destination and the attributes are decoded but then dropped.
    const WorkerMessage convert(m.begin() + 7, m.end());
    std::string destination;
    std::optional<FileAttributes> attributes;
    // The source appears twice in the message, and both copies must agree.
    if (!DecodeConvertJob(convert, job.source, destination, job.request, attributes)
        || job.source != m[1])
        return false;
    job.extension = m[2];
    job.folder = m[6];
    job.viewWidth = static_cast<int>(width);
    job.viewHeight = static_cast<int>(height);
    job.withOriginal = original != 0;
    return true;
}

WorkerMessage EncodePreviewResult(bool ok, const std::string& reason, const PreviewResult& result)
{
    // Seven fields plus two pictures of three fields each: the output and then the original. That
    // gives the 13 that DecodePreviewResult expects.
    WorkerMessage message = { ok ? "ok" : "failed", reason,
        number(static_cast<int64_t>(result.fileSize)), number(int64_t(result.pixelsWide)),
        number(int64_t(result.pixelsHigh)), number(result.dpi), result.viewError };
    appendPixels(message, result.output);
    appendPixels(message, result.original);
    return message;
}

bool DecodePreviewResult(
    const WorkerMessage& m, bool& ok, std::string& reason, PreviewResult& result)
{
    if (m.size() != 13 || (m[0] != "ok" && m[0] != "failed"))
        return false;
    int64_t size = 0, wide = 0, high = 0;
    // The size must not be negative, and both pictures must match their stated dimensions. The dpi
    // and the pixel data are written into `result` as they are parsed, so they may be set even
    // when this returns false.
    if (!parse(m[2], size) || !parse(m[3], wide) || !parse(m[4], high) || !parse(m[5], result.dpi)
        || size < 0 || !parsePixels(m, 7, result.output) || !parsePixels(m, 10, result.original))
        return false;
    ok = m[0] == "ok";
    reason = m[1];
    result.fileSize = static_cast<uint64_t>(size);
    result.pixelsWide = static_cast<int>(wide);
    result.pixelsHigh = static_cast<int>(high);
    result.viewError = m[6];
    return true;
}

// Dispatches on the first field. Anything unmatched, including a probe of the wrong size, falls
// through to the single-conversion decoder, which rejects it unless it is a 24-field "convert"
// job.
std::optional<WorkerMessage> AnswerWorkerJob(const WorkerMessage& job)
{
    if (!job.empty() && job[0] == "preview")
        return answerPreviewJob(job);
    if (!job.empty() && job[0] == "thumbnail")
        return answerThumbnailJob(job);
    if (!job.empty() && job[0] == "convert-set") {
        std::string source;
        ImageConversion shared {};
        std::vector<ConversionOutput> outputs;
        std::optional<FileAttributes> attributes;
        if (!DecodeConvertSetJob(job, source, shared, outputs, attributes))
            return std::nullopt;
        shared.sourceURL = source;
        // Points into the local optional, which lives until this branch returns.
        shared.fileAttributes = attributes ? &*attributes : nullptr;
        PerformImageConversions(shared, outputs);
        return EncodeConvertSetResult(outputs);
    }
    if (!job.empty() && job[0] == "probe" && job.size() == 2) {
        ImageSourceInfo info;
        const bool ok = OpenImageSourceInfo(info, job[1]);
        return EncodeProbeResult(ok, info);
    }
    std::string source;
    std::string destination;
    ImageConversion request {};
    std::optional<FileAttributes> attributes;
    if (!DecodeConvertJob(job, source, destination, request, attributes))
        return std::nullopt;
    request.sourceURL = source;
    request.destinationURL = destination;
    request.fileAttributes = attributes ? &*attributes : nullptr;
    ConversionOutcome outcome;
    // Points at a local, so whatever the conversion records there is what the answer sends back.
    request.outcome = &outcome;
    std::string reason;
    const bool ok = PerformImageConversion(&request, &reason);
    return EncodeConvertResult(ok, reason, outcome);
}

// Exit statuses are 1 when the engine fails to start and 2 for a malformed job. It returns 0 when
// the stream ends or when the answer cannot be written. A malformed frame also ends the loop with
// 0, because ReadWorkerMessage reports it the same way as the end of the stream.
int RunWorker(int in, int out)
{
    if (!EngineInitialize())
        return 1;
    while (auto job = ReadWorkerMessage(in)) {
        const auto answer = AnswerWorkerJob(*job);
        if (!answer)
            return 2;
        // A failed write means the reader has gone away, so the worker stops without reporting an
        // error.
        if (!WriteWorkerMessage(out, *answer))
            return 0;
    }
    return 0;
}
