// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The image processing engine: one source file in, one resized output file out.
//
// Common principles, obeyed by every public function of engine/:
// - Results are bool (true = done). Nothing throws past an engine function; a library error
//   becomes false, with a short human-readable reason in the caller's `reason` string when the
//   caller passes one. There is no global error state.
// - The engine shows nothing and logs nothing. The only output is the WebP route's short
//   messages on stderr.
// - Every call works on its own records; functions may run on any thread, several at once.
//   Callers that create threads libvips did not create call `EngineThreadShutdown()` before
//   such a thread ends.
// - Files are never written in place: the encoded bytes go to a temporary file in the
//   destination folder, which is renamed over the destination only when complete.
//
// A conversion runs in stages, in this order. Each is a function that returns its result to
// PerformImageConversion, which hands it to the next (PerformImageConversion.cpp reads as this
// list):
// 1. Load: open the source for its header and metadata (ImageSource.h); pixels are decoded only
//    while rendering.
// 2. Size: the output resolution, and the canvas and drawing rectangle in pixels (TargetSize.h).
//    With `copyUnchanged`, a source that already is the output asked for is written as it is
//    (stage 5), and nothing is decoded (SourceCopy.h).
// 3. Render: decode, shrinking while decoding where the reduction allows, resample with
//    premultiplied alpha, turn upright, place on the canvas, sharpen (RenderImage.h). A JPEG
//    reduced into a JPEG takes the planar route where it applies instead (PlanarJpeg.h): the
//    file's own YCbCr planes are decoded and resampled, ready for the JPEG encoder.
// 4. Encode: the whole output file in memory, by output type, with resolution, quality and
//    metadata (WriteConvertedImage.h; the planar route has an encoder of its own). With
//    `maxFileBytes`, at the highest quality that fits (FileSizeTarget.h). With `neverLarger`, an
//    output larger than its source of the same format becomes the source's bytes (SourceCopy.h).
// 5. Write: the complete bytes become the destination file (WriteConvertedImage.h,
//    AtomicFile.h).
// In `returnImage` mode the rendered image is handed back after stage 3 instead.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

// Image type codes. 0 means "the type of the source".
enum ImageTypeCode : int32_t {
    kImageTypeSameAsSource = 0,
    kImageTypePhotoshop = 1,
    kImageTypeGIF = 2,
    kImageTypeJPEG2000 = 3,
    kImageTypeJPEG = 4,
    kImageTypeOpenEXR = 5,
    kImageTypeICNS = 6,
    kImageTypePNG = 7,
    kImageTypeTarga = 9,
    kImageTypeTIFF = 10,
    kImageTypeBMP = 11,
    kImageTypeWebP = 12,
    // Written only when chosen: with "the type of the source", a source of these types is
    // written as JPEG, as every format that is not kept.
    kImageTypeAVIF = 13,
    kImageTypeJPEGXL = 14,
};

// Scale options (`ImageResizeOptions::scaleOption`).
enum ScaleOption : int32_t {
    kScaleFitWidth = 0,
    kScaleFitHeight = 1,
    kScaleFitRectangle = 2,
    kScaleCrop = 3,
    kScaleStretch = 4,
    kScaleCover = 5,
    kScaleCoverCrop = 6,
};

// Units of `width` and `height` (`ImageResizeOptions::sizeFormatType`).
enum SizeUnit : int32_t {
    kUnitPercent = 1,
    kUnitPixels = 2,
    kUnitInches = 3,
    kUnitCentimetres = 4,
    kUnitMillimetres = 5,
    kUnitPoints = 6,
};

struct ImageConversionOptions {
    int32_t outputType = kImageTypeSameAsSource;
    double quality = 0.0; // 0.0 to 1.0, for lossy output types
    bool preserveMetadata = false;
    // With `preserveMetadata`: the location and what names a person or a device (GPS, serial
    // numbers, owner and artist) are removed; dates, exposure, camera model, copyright stay.
    bool removePersonalData = false;
    // A target file size in bytes, for the lossy types: the highest quality (up to `quality`)
    // whose output fits. 0 = none. Without `shrinkToFitFileBytes` a file that does not fit even
    // at the lowest quality fails; with it, the image is reduced further until it fits.
    uint64_t maxFileBytes = 0;
    bool shrinkToFitFileBytes = false;
    // A source that already has the output's size and format, and whose metadata would not
    // change, is written as a byte-for-byte copy of itself.
    bool copyUnchanged = false;
    // An output larger in bytes than its source of the same format is replaced by the source's
    // bytes.
    bool neverLarger = false;
};

// How a written output came to be.
enum OutputOrigin : int32_t {
    kOutputEncoded = 0, // rendered and encoded
    kOutputSourceUnchanged = 1, // the source's bytes: it already was what was asked for
    kOutputSourceSmaller = 2, // the source's bytes: the encoded output was larger
};

// What a successful conversion wrote (see ImageConversion::outcome).
struct ConversionOutcome {
    int32_t origin = kOutputEncoded;
    int32_t quality = 0; // 1 to 100: the quality the target file size chose; 0 = not chosen
    uint64_t bytes = 0; // the size of the file written
};

struct ImageResizeOptions {
    bool keepProportions = false; // set for scale options 0, 1, 2, 5 and 6
    bool resample = false; // false = keep the pixels, change only the resolution
    bool upsample = false; // enlarging beyond the source size is allowed
    bool sharpen = false; // luminance sharpening after resampling
    int64_t resolution = 0; // output dots per inch; 0 = the source's own
    double width = 0.0; // in `sizeFormatType` units; 0 when the option ignores it
    double height = 0.0;
    int32_t sizeFormatType = kUnitPixels;
    int32_t scaleOption = kScaleFitRectangle;
};

// Unused by this system; kept zeroed so the request keeps its full shape.
struct WatermarkOptions { };

// The engine never calls back: progress is reported per file by the batch.
struct ProgressCallbackInfo {
    void* target = nullptr;
    void* selector = nullptr;
};

// File-system attributes applied to the output when it is created.
struct FileAttributes {
    bool hasModificationTime = false;
    std::filesystem::file_time_type modificationTime {};
};

// A rendered image handed back in `returnImage` mode. Opaque outside the engine.
struct EngineImage;

// The conversion request. A value-initialised record means "no optional feature".
struct ImageConversion {
    bool returnImage = false; // hand the image back in `outputImage`, write no file
    int64_t rotationAngle = 0; // always 0 here
    int32_t flipMode = 0; // always 0 here
    ImageConversionOptions options;
    ImageResizeOptions resize;
    WatermarkOptions watermark;
    ProgressCallbackInfo progress;
    std::filesystem::path sourceURL;
    std::filesystem::path destinationURL;
    const FileAttributes* fileAttributes = nullptr;
    // false: the output is written to a new temporary file beside `destinationURL` and moved over
    // it when complete. true: `destinationURL` is an empty file the caller made for the output
    // (see AtomicFile.h), which is filled and left where it is for the caller to move into place.
    bool fillDestination = false;
    // Decoding bound: a source with more pixels than this fails. 0 = kDefaultMaxSourcePixels.
    uint64_t maxSourcePixels = 0;
    // Filled only in `returnImage` mode.
    std::shared_ptr<EngineImage> outputImage;
    // When set, filled with what was written when the conversion succeeds.
    ConversionOutcome* outcome = nullptr;
};

inline constexpr uint64_t kDefaultMaxSourcePixels = 1'000'000'000;

// One of several outputs written from one source in one pass (PerformImageConversions): its own
// options, size and destination, and what became of it.
struct ConversionOutput {
    ImageConversionOptions options;
    ImageResizeOptions resize;
    std::filesystem::path destinationURL;
    bool written = false;
    std::string reason; // why it was not written
    ConversionOutcome outcome; // what was written
};

// Converts one file, through the stages above. Synchronous, on the calling thread; any thread may
// call it, several threads at once. Returns true when the destination was written (or, in
// `returnImage` mode, the image was produced). On false, `reason` (when given) says why, and no
// file was created or replaced. Never throws.
bool PerformImageConversion(ImageConversion* request, std::string* reason = nullptr);

// Converts one source into several outputs. `shared` names the source and holds what the outputs
// share (`fileAttributes`, `fillDestination`, `maxSourcePixels`); its options, resize settings,
// destination and outcome are not used, and `returnImage` is not supported. Each output is
// written or fails on its own, as PerformImageConversion would write or fail it (to within
// resampling differences too small to see); a source that cannot be read fails them all with its
// reason. The source is loaded once; the largest output rendered by the normal route is kept in
// memory (one image at that output's size, at most 256 MB) and the outputs at most half its size
// are resampled from it (ConversionOutputs.h). Returns true when every output was written. Never
// throws.
bool PerformImageConversions(const ImageConversion& shared, std::vector<ConversionOutput>& outputs);

// Starts the imaging library once per process (safe to call repeatedly, from any thread).
// `argv0` may be null. Returns false when the library cannot start.
bool EngineInitialize(const char* argv0 = nullptr);

// To be called by a thread that used the engine, before it ends, unless the imaging library
// created that thread.
void EngineThreadShutdown();

// For a process that converts one file after another (a worker): freed buffers stay in the
// heap for the next file instead of being unmapped and faulted in, and zeroed, again.
void KeepBuffersForNextFile();
