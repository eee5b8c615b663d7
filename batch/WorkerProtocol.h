// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The messages between the batch and its worker processes: a list of byte strings, framed with
// lengths so that any path or text travels unchanged. Any thread; no shared state.

#include "ImageConversion.h"
#include "Preview.h"
#include "Thumbnail.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct ImageSourceInfo;

using WorkerMessage = std::vector<std::string>;

// Writes a whole message to a file descriptor. False when the other side is gone.
bool WriteWorkerMessage(int fd, const WorkerMessage& message);

// Reads one whole message; none at the end of the stream or on a malformed frame. Messages are
// small; a frame that claims more than 64 MiB is malformed.
std::optional<WorkerMessage> ReadWorkerMessage(int fd);

// A conversion job and its answer. With `request.fillDestination`, `destination` is the empty
// temporary file that the batch made for the output: the worker fills it and moves nothing.
WorkerMessage EncodeConvertJob(const std::string& source, const std::string& destination,
    const ImageConversion& request, const FileAttributes* attributes);
bool DecodeConvertJob(const WorkerMessage& message, std::string& source, std::string& destination,
    ImageConversion& request, std::optional<FileAttributes>& attributes);

// A job of several outputs from one source (PerformImageConversions): each output as its own
// conversion job, all of the same source; and its answer, each output's result in order.
WorkerMessage EncodeConvertSetJob(const std::string& source, const ImageConversion& shared,
    const std::vector<ConversionOutput>& outputs, const FileAttributes* attributes);
bool DecodeConvertSetJob(const WorkerMessage& message, std::string& source, ImageConversion& shared,
    std::vector<ConversionOutput>& outputs, std::optional<FileAttributes>& attributes);
WorkerMessage EncodeConvertSetResult(const std::vector<ConversionOutput>& outputs);
// Fills the results of `outputs`, which must be as many as the answer holds.
bool DecodeConvertSetResult(const WorkerMessage& message, std::vector<ConversionOutput>& outputs);

// A probe job and its answer.
WorkerMessage EncodeProbeJob(const std::string& file);
WorkerMessage EncodeProbeResult(bool ok, const ImageSourceInfo& info);
bool DecodeProbeResult(const WorkerMessage& message, bool& ok, ImageSourceInfo& info);

// The answer of a conversion: "ok", or "failed" with the reason; and what was written. Decoding
// fills `outcome` when it is given.
WorkerMessage EncodeConvertResult(
    bool ok, const std::string& reason, const ConversionOutcome& outcome = {});
bool DecodeConvertResult(const WorkerMessage& message, bool& ok, std::string& reason,
    ConversionOutcome* outcome = nullptr);

// A preview job (see Preview.h): the request of a conversion as the run would send it, the
// output's extension (without the dot), the size of the view and whether the source is to be
// shown too. Its answer carries the facts of the written output and the pictures.
struct PreviewJob {
    std::string source;
    ImageConversion request {};
    std::string extension;
    std::string folder; // the private folder the output is written in
    int viewWidth = 0;
    int viewHeight = 0;
    bool withOriginal = false;
};
WorkerMessage EncodePreviewJob(const PreviewJob& job);
bool DecodePreviewJob(const WorkerMessage& message, PreviewJob& job);
WorkerMessage EncodePreviewResult(bool ok, const std::string& reason, const PreviewResult& result);
// False for a malformed answer, including pictures whose bytes do not match their size.
bool DecodePreviewResult(
    const WorkerMessage& message, bool& ok, std::string& reason, PreviewResult& result);
// A thumbnail job for the image list: the display pixels of `file` with its longest side at most
// `displaySide`, through the shared thumbnail cache (Thumbnail.h). With `lowPriority` the worker
// lowers its CPU priority for the rest of its life, so that conversions and the window go first.
WorkerMessage EncodeThumbnailJob(const std::string& file, int displaySide, bool lowPriority);
// Its answer: the pixels, or "failed" with the reason. Decoding checks that the pixels fill the
// stated size exactly.
WorkerMessage EncodeThumbnailResult(
    bool ok, const ListThumbnail& thumbnail, const std::string& reason);
bool DecodeThumbnailResult(
    const WorkerMessage& message, bool& ok, ListThumbnail& thumbnail, std::string& reason);

// The answer to one job, done in this process; none for a malformed job. The engine must be
// initialised.
std::optional<WorkerMessage> AnswerWorkerJob(const WorkerMessage& job);

// Serves jobs from `in` to `out` until the stream ends: the whole life of a worker process.
// Returns the process exit status.
int RunWorker(int in, int out);
