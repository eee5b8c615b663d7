// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReasonTexts.h"

#include "FailureReason.h"
#include "RunUndo.h"

#include <QCoreApplication>
#include <QLocale>
#include <algorithm>
#include <array>
#include <charconv>
#include <optional>
#include <string_view>
#include <vector>

namespace {

// What a placeholder of a reason holds, and so how it is shown.
enum class Fill : uint8_t {
    Text, // a path, a name or a system message: as it is
    Reason, // another reason: translated in turn
    Count, // a whole number: in the locale's digits and separators
    Size, // a file or memory size ("1.5 MB"): in the locale's number and unit
    Duration, // "2 min", "30 s", "500 ms"
};

struct ReasonEntry {
    std::string_view english; // the lower layers' sentence, %1... where it varies
    const char* id;
    std::array<Fill, 5> fills {}; // of %1 to %5; Text unless said
};

constexpr Fill T = Fill::Text;
constexpr Fill R = Fill::Reason;
constexpr Fill C = Fill::Count;
constexpr Fill S = Fill::Size;
constexpr Fill D = Fill::Duration;

// Every reason the engine, the batch, the worker and the shared file helpers give, as
// ExplainFailure() leaves it and as the lower layers make it. The first entry that matches
// wins: longer sentences come before the shorter ones they start with.
const ReasonEntry kReasons[] = {
    // The plain reasons (FailureReason.h).
    //% "the file is damaged or truncated"
    { kReasonDamaged, QT_TRID_NOOP("CliReasonDamaged") },
    //% "this kind of file is not supported"
    { kReasonUnsupported, QT_TRID_NOOP("CliReasonUnsupported") },
    //% "the image is too large"
    { kReasonTooLarge, QT_TRID_NOOP("CliReasonTooLarge") },
    //% "the conversion failed"
    { "the conversion failed", QT_TRID_NOOP("CliReasonConversionFailed") },
    //% "the file does not exist"
    { "the file does not exist", QT_TRID_NOOP("CliReasonNoFile") },
    //% "not a file"
    { "not a file", QT_TRID_NOOP("CliReasonNotAFile") },
    //% "not an image file"
    { "not an image file", QT_TRID_NOOP("CliReasonNotAnImage") },
    //% "not an image file, or a format that cannot be read"
    { "not an image file, or a format that cannot be read",
        QT_TRID_NOOP("CliReasonNotAnImageOrFormat") },

    // Reading and writing (FailureReason.cpp, AtomicFile.cpp, BatchRun.cpp).
    //% "could not be written: the destination folder does not exist"
    { "could not be written: the destination folder does not exist",
        QT_TRID_NOOP("CliReasonNoDestinationFolder") },
    //% "could not be written: a folder is in the way"
    { "could not be written: a folder is in the way", QT_TRID_NOOP("CliReasonFolderInTheWay") },
    //% "could not be written: the file it would replace cannot be moved to the Trash (%1); the "
    //% "file it would have replaced stays in the Trash, as it could not be put back (%2)"
    { "could not be written: the file it would replace cannot be moved to the Trash (%1); the "
      "file it would have replaced stays in the Trash, as it could not be put back (%2)",
        QT_TRID_NOOP("CliReasonReplacedStaysInTrash"), { R, R } },
    //% "could not be written: the file it would replace cannot be moved to the Trash (%1)"
    { "could not be written: the file it would replace cannot be moved to the Trash (%1)",
        QT_TRID_NOOP("CliReasonReplacedNotTrashed"), { R } },
    //% "could not be written: %1"
    { "could not be written: %1", QT_TRID_NOOP("CliReasonNotWrittenBecause") },
    //% "could not be written"
    { "could not be written", QT_TRID_NOOP("CliReasonNotWritten") },
    //% "could not be read: %1"
    { "could not be read: %1", QT_TRID_NOOP("CliReasonNotReadBecause") },
    //% "the source could not be read again to be copied"
    { "the source could not be read again to be copied", QT_TRID_NOOP("CliReasonSourceNotReread") },
    //% "cannot read the output back: %1"
    { "cannot read the output back: %1", QT_TRID_NOOP("CliReasonOutputNotReadBack") },
    //% "cannot create a file in %1: %2"
    { "cannot create a file in %1: %2", QT_TRID_NOOP("CliReasonCannotCreateIn") },
    //% "cannot create %1: %2"
    { "cannot create %1: %2", QT_TRID_NOOP("CliReasonCannotCreate") },
    //% "cannot write the output: its temporary file is not a regular file"
    { "cannot write the output: its temporary file is not a regular file",
        QT_TRID_NOOP("CliReasonTemporaryNotRegular") },
    //% "cannot write the output: %1"
    { "cannot write the output: %1", QT_TRID_NOOP("CliReasonCannotWriteOutput") },
    //% "the destination folder does not exist: %1"
    { "the destination folder does not exist: %1", QT_TRID_NOOP("CliReasonNoDestinationFolderAt") },
    //% "the destination is not a folder: %1"
    { "the destination is not a folder: %1", QT_TRID_NOOP("CliReasonDestinationNotAFolder") },
    //% "cannot use the destination folder %1: %2"
    { "cannot use the destination folder %1: %2", QT_TRID_NOOP("CliReasonCannotUseDestination") },
    //% "a folder is in the way: %1"
    { "a folder is in the way: %1", QT_TRID_NOOP("CliReasonFolderInTheWayAt") },
    //% "the name %1 was taken meanwhile"
    { "the name %1 was taken meanwhile", QT_TRID_NOOP("CliReasonNameTaken") },
    //% "no free name for %1"
    { "no free name for %1", QT_TRID_NOOP("CliReasonNoFreeName") },

    // The rename settings, refused before a run (RenamePattern.cpp).
    //% "the new name holds a \"/\", which no file name can hold"
    { "the new name holds a \"/\", which no file name can hold",
        QT_TRID_NOOP("CliReasonNameSlash") },
    //% "the prefix holds a \"/\", which no file name can hold"
    { "the prefix holds a \"/\", which no file name can hold",
        QT_TRID_NOOP("CliReasonPrefixSlash") },
    //% "the suffix holds a \"/\", which no file name can hold"
    { "the suffix holds a \"/\", which no file name can hold",
        QT_TRID_NOOP("CliReasonSuffixSlash") },
    //% "the new name holds a control character (such as a line break or a tab), which no file "
    //% "name should hold"
    { "the new name holds a control character (such as a line break or a tab), which no file name "
      "should hold",
        QT_TRID_NOOP("CliReasonNameControl") },
    //% "the prefix holds a control character (such as a line break or a tab), which no file "
    //% "name should hold"
    { "the prefix holds a control character (such as a line break or a tab), which no file name "
      "should hold",
        QT_TRID_NOOP("CliReasonPrefixControl") },
    //% "the suffix holds a control character (such as a line break or a tab), which no file "
    //% "name should hold"
    { "the suffix holds a control character (such as a line break or a tab), which no file name "
      "should hold",
        QT_TRID_NOOP("CliReasonSuffixControl") },
    //% "the new name is empty and no number is added, so the outputs would have no name"
    { "the new name is empty and no number is added, so the outputs would have no name",
        QT_TRID_NOOP("CliReasonNameEmpty") },
    //% "the new name \"%1\" starts with a dot, so the outputs would be hidden files; choose one "
    //% "that does not, or put the number before it"
    { "the new name \"%1\" starts with a dot, so the outputs would be hidden files; choose one "
      "that does not, or put the number before it",
        QT_TRID_NOOP("CliReasonNameHidden") },
    //% "the prefix \"%1\" starts with a dot, so the outputs would be hidden files; choose one "
    //% "that does not, or put the number before it"
    { "the prefix \"%1\" starts with a dot, so the outputs would be hidden files; choose one "
      "that does not, or put the number before it",
        QT_TRID_NOOP("CliReasonPrefixHidden") },

    // The worker processes (WorkerPool.cpp).
    //% "the decoder crashed (signal %1)"
    { "the decoder crashed (signal %1)", QT_TRID_NOOP("CliReasonDecoderCrashed") },
    //% "the decoder stopped unexpectedly"
    { "the decoder stopped unexpectedly", QT_TRID_NOOP("CliReasonDecoderStopped") },
    //% "the conversion took too long (over %1)"
    { "the conversion took too long (over %1)", QT_TRID_NOOP("CliReasonConversionTooLong"), { D } },
    //% "reading the file took too long (over %1)"
    { "reading the file took too long (over %1)", QT_TRID_NOOP("CliReasonReadingTooLong"), { D } },
    //% "took too long (over %1)"
    { "took too long (over %1)", QT_TRID_NOOP("CliReasonTooLong"), { D } },
    //% "needs more memory than allowed (over %1 for one file; KESTRANE_WORKER_MEMORY sets the "
    //% "limit)"
    { "needs more memory than allowed (over %1 for one file; KESTRANE_WORKER_MEMORY sets the "
      "limit)",
        QT_TRID_NOOP("CliReasonOverMemory"), { S } },
    //% "stopped before it was finished"
    { "stopped before it was finished", QT_TRID_NOOP("CliReasonStoppedInProgress") },
    //% "stopped before it was begun"
    { "stopped before it was begun", QT_TRID_NOOP("CliReasonStoppedBeforeBegun") },
    //% "cannot start a worker: %1"
    { "cannot start a worker: %1", QT_TRID_NOOP("CliReasonWorkerNotStarted") },
    //% "cannot start the worker %1: %2"
    { "cannot start the worker %1: %2", QT_TRID_NOOP("CliReasonWorkerProgramNotStarted") },
    //% "the worker gave a malformed answer"
    { "the worker gave a malformed answer", QT_TRID_NOOP("CliReasonWorkerMalformed") },
    //% "the image library cannot start"
    { "the image library cannot start", QT_TRID_NOOP("CliReasonLibraryNotStarted") },

    // The engine's own sentences.
    //% "no source file"
    { "no source file", QT_TRID_NOOP("CliReasonNoSource") },
    //% "no destination file"
    { "no destination file", QT_TRID_NOOP("CliReasonNoDestination") },
    //% "the source has no drawable image"
    { "the source has no drawable image", QT_TRID_NOOP("CliReasonNoDrawableImage") },
    //% "the requested size is zero"
    { "the requested size is zero", QT_TRID_NOOP("CliReasonSizeZero") },
    //% "the requested size is too small: the output would be less than one pixel wide or high"
    { kReasonSizeTooSmall, QT_TRID_NOOP("CliReasonSizeTooSmall") },
    //% "the output would be too large"
    { "the output would be too large", QT_TRID_NOOP("CliReasonOutputTooLarge") },
    //% "the image has no pixels"
    { "the image has no pixels", QT_TRID_NOOP("CliReasonImageNoPixels") },
    //% "the image is too large (%1 × %2 pixels; the limit is %3 megapixels)"
    { "the image is too large (%1 × %2 pixels; the limit is %3 megapixels)",
        QT_TRID_NOOP("CliReasonTooManyPixels"), { C, C, C } },
    //% "the image is too large to decode (%1 × %2 pixels; ImageMagick reads at most %3 × %4)"
    { "the image is too large to decode (%1 × %2 pixels; ImageMagick reads at most %3 × %4)",
        QT_TRID_NOOP("CliReasonTooLargeToDecodeSides"), { C, C, C, C } },
    //% "the encoder failed"
    { "the encoder failed", QT_TRID_NOOP("CliReasonEncoderFailed") },
    //% "the encoder produced no data"
    { "the encoder produced no data", QT_TRID_NOOP("CliReasonEncoderNoData") },
    //% "the resampler failed"
    { "the resampler failed", QT_TRID_NOOP("CliReasonResamplerFailed") },
    //% "the pixels could not be computed"
    { "the pixels could not be computed", QT_TRID_NOOP("CliReasonPixelsNotComputed") },
    //% "complex-valued images cannot be written as OpenEXR"
    { "complex-valued images cannot be written as OpenEXR", QT_TRID_NOOP("CliReasonComplexExr") },

    //% "the image is too large (%1 × %2 pixels)"
    { "the image is too large (%1 × %2 pixels)", QT_TRID_NOOP("CliReasonTooManyPixelsBare"),
        { C, C } },
    //% "the image is too large to decode: %1"
    { "the image is too large to decode: %1", QT_TRID_NOOP("CliReasonTooLargeToDecode") },
    //% "the image is empty"
    { "the image is empty", QT_TRID_NOOP("CliReasonImageEmpty") },
    //% "cannot read the file"
    { "cannot read the file", QT_TRID_NOOP("CliReasonCannotReadFile") },
    //% "cannot open the file"
    { "cannot open the file", QT_TRID_NOOP("CliReasonCannotOpenFile") },
    //% "cannot read the icon file"
    { "cannot read the icon file", QT_TRID_NOOP("CliReasonCannotReadIcon") },
    //% "cannot read the Targa file"
    { "cannot read the Targa file", QT_TRID_NOOP("CliReasonCannotReadTarga") },
    //% "not a gray Targa image of 16 bits a pixel"
    { "not a gray Targa image of 16 bits a pixel", QT_TRID_NOOP("CliReasonNotGrayTarga") },
    //% "not a file for ImageMagick"
    { "not a file for ImageMagick", QT_TRID_NOOP("CliReasonNotForImageMagick") },
    //% "the Photoshop header cannot be read"
    { "the Photoshop header cannot be read", QT_TRID_NOOP("CliReasonPhotoshopHeader") },
    //% "the OpenEXR file has no R, G, B or Y channel"
    { "the OpenEXR file has no R, G, B or Y channel", QT_TRID_NOOP("CliReasonExrNoChannel") },
    //% "Cannot open camera raw file %1"
    { "Cannot open camera raw file %1", QT_TRID_NOOP("CliReasonRawNotOpened") },
    //% "Cannot read camera raw file %1: %2"
    { "Cannot read camera raw file %1: %2", QT_TRID_NOOP("CliReasonRawNotRead") },
    //% "Cannot decode camera raw file %1: %2"
    { "Cannot decode camera raw file %1: %2", QT_TRID_NOOP("CliReasonRawNotDecoded") },
    //% "not an ICNS file"
    { "not an ICNS file", QT_TRID_NOOP("CliReasonNotIcns") },
    //% "ICNS file ends inside an element header"
    { "ICNS file ends inside an element header", QT_TRID_NOOP("CliReasonIcnsEndsInHeader") },
    //% "ICNS element %1 runs past the end of the file"
    { "ICNS element %1 runs past the end of the file", QT_TRID_NOOP("CliReasonIcnsPastEnd") },
    //% "ICNS element %1 has %2 bytes of data instead of %3"
    { "ICNS element %1 has %2 bytes of data instead of %3", QT_TRID_NOOP("CliReasonIcnsDataSize"),
        { T, C, C } },
    //% "ICNS file holds no icon image"
    { "ICNS file holds no icon image", QT_TRID_NOOP("CliReasonIcnsNoImage") },
    //% "ICNS encoding failed: %1"
    { "ICNS encoding failed: %1", QT_TRID_NOOP("CliReasonIcnsNotEncoded"), { R } },
    //% "the XMP packet nests too deeply"
    { "the XMP packet nests too deeply", QT_TRID_NOOP("CliReasonXmpTooDeep") },
    //% "the XMP toolkit could not be set up"
    { "the XMP toolkit could not be set up", QT_TRID_NOOP("CliReasonXmpToolkit") },
    //% "the XMP packet cannot be parsed"
    { "the XMP packet cannot be parsed", QT_TRID_NOOP("CliReasonXmpNotParsed") },
    //% "the XMP packet cannot be written"
    { "the XMP packet cannot be written", QT_TRID_NOOP("CliReasonXmpNotWritten") },
    //% "the JPEG 2000 writer produced no codestream"
    { "the JPEG 2000 writer produced no codestream", QT_TRID_NOOP("CliReasonJp2NoCodestream") },
    //% "the JPEG 2000 writer produced no JP2 header for the resolution"
    { "the JPEG 2000 writer produced no JP2 header for the resolution",
        QT_TRID_NOOP("CliReasonJp2NoHeader") },
    //% "the JPEG XL writer produced no codestream"
    { "the JPEG XL writer produced no codestream", QT_TRID_NOOP("CliReasonJxlNoCodestream") },
    //% "the BMP writer left no room for the resolution"
    { "the BMP writer left no room for the resolution", QT_TRID_NOOP("CliReasonBmpNoRoom") },
    //% "CMYK JPEG: empty canvas"
    { "CMYK JPEG: empty canvas", QT_TRID_NOOP("CliReasonCmykEmpty") },
    //% "CMYK JPEG: libjpeg produced no data"
    { "CMYK JPEG: libjpeg produced no data", QT_TRID_NOOP("CliReasonCmykNoData") },
    //% "the resampler made too few rows"
    { "the resampler made too few rows", QT_TRID_NOOP("CliReasonResamplerFewRows") },
    //% "a resampled plane has the wrong size"
    { "a resampled plane has the wrong size", QT_TRID_NOOP("CliReasonPlaneSize") },
    //% "%1x%2 pixels is larger than the %3 pixels a PSD allows on each side"
    { "%1x%2 pixels is larger than the %3 pixels a PSD allows on each side",
        QT_TRID_NOOP("CliReasonPsdTooWide"), { C, C, C } },
    //% "samples of type %1 cannot be stored; convert to 8 or 16 bits"
    { "samples of type %1 cannot be stored; convert to 8 or 16 bits",
        QT_TRID_NOOP("CliReasonPsdSampleType") },
    //% "%1 bands cannot be stored; expected gray, RGB or CMYK, with optional alpha"
    { "%1 bands cannot be stored; expected gray, RGB or CMYK, with optional alpha",
        QT_TRID_NOOP("CliReasonPsdBands"), { C } },

    // A target file size (FileSizeTarget.cpp).
    //% "even at the lowest quality the output is %1, over the %2 limit"
    { "even at the lowest quality the output is %1, over the %2 limit",
        QT_TRID_NOOP("CliReasonOverSizeAtLowestQuality"), { S, S } },
    //% "the output is %1, over the %2 limit, and its format has no quality setting to lower"
    { "the output is %1, over the %2 limit, and its format has no quality setting to lower",
        QT_TRID_NOOP("CliReasonOverSizeNoQuality"), { S, S } },
    //% "even reduced to one pixel the output is %1, over the %2 limit"
    { "even reduced to one pixel the output is %1, over the %2 limit",
        QT_TRID_NOOP("CliReasonOverSizeAtOnePixel"), { S, S } },

    // The preview (Preview.cpp).
    //% "the picture has no colour channels to show"
    { "the picture has no colour channels to show", QT_TRID_NOOP("CliReasonNoColourChannels") },
    //% "the picture could not be read back"
    { "the picture could not be read back", QT_TRID_NOOP("CliReasonPictureNotReadBack") },
    //% "could not make a temporary folder for the preview"
    { "could not make a temporary folder for the preview",
        QT_TRID_NOOP("CliReasonNoPreviewFolder") },
    //% "the output could not be measured: %1"
    { "the output could not be measured: %1", QT_TRID_NOOP("CliReasonNotMeasured") },

    // Several sizes (BatchRun.cpp, RunPlan.cpp).
    //% "the size \"%1\" has a sub-folder that is not a plain folder name below the destination: "
    //% "\"%2\""
    { "the size \"%1\" has a sub-folder that is not a plain folder name below the destination: "
      "\"%2\"",
        QT_TRID_NOOP("CliReasonSizeFolderNotPlain") },
    //% "the size \"%1\" has a name suffix with a \"/\": \"%2\""
    { "the size \"%1\" has a name suffix with a \"/\": \"%2\"",
        QT_TRID_NOOP("CliReasonSizeSuffixSlash") },
    //% "the size \"%1\" needs a sub-folder or a name suffix of its own: with several sizes, it "
    //% "would write over the others"
    { "the size \"%1\" needs a sub-folder or a name suffix of its own: with several sizes, it "
      "would write over the others",
        QT_TRID_NOOP("CliReasonSizeNeedsPlace") },
    //% "the size \"%1\" would write the same files as another size (sub-folder \"%2\", suffix "
    //% "\"%3\")"
    { "the size \"%1\" would write the same files as another size (sub-folder \"%2\", suffix "
      "\"%3\")",
        QT_TRID_NOOP("CliReasonSizeSamePlace") },
    //% "the sizes \"%1\" (of %2) and \"%3\" (of %4) would both write %5"
    { "the sizes \"%1\" (of %2) and \"%3\" (of %4) would both write %5",
        QT_TRID_NOOP("CliReasonSizesSameFile") },

    // Plans and their shares (PlanFile.cpp, PlanExecution.cpp), the reports that are merged
    // and the lists of files (CommandLine.cpp).
    //% "the plan %1 cannot be used: line %2: %3"
    { "the plan %1 cannot be used: line %2: %3", QT_TRID_NOOP("CliReasonPlanUnusableAtLine"),
        { T, C, R } },
    //% "the plan %1 cannot be used: %2"
    { "the plan %1 cannot be used: %2", QT_TRID_NOOP("CliReasonPlanUnusable"), { T, R } },
    //% "it is empty"
    { "it is empty", QT_TRID_NOOP("CliReasonPlanEmpty") },
    //% "it is cut short (its last line is incomplete)"
    { "it is cut short (its last line is incomplete)", QT_TRID_NOOP("CliReasonPlanLastLineCut") },
    //% "it is cut short: %1 of %2 entries"
    { "it is cut short: %1 of %2 entries", QT_TRID_NOOP("CliReasonPlanCutShort"), { C, C } },
    //% "it holds more entries than its header says"
    { "it holds more entries than its header says", QT_TRID_NOOP("CliReasonPlanTooManyEntries") },
    //% "it is not a plan (its first line is not a plan's header)"
    { "it is not a plan (its first line is not a plan's header)",
        QT_TRID_NOOP("CliReasonNotAPlan") },
    //% "it is a plan of version %1, this program reads version %2"
    { "it is a plan of version %1, this program reads version %2",
        QT_TRID_NOOP("CliReasonPlanVersion"), { C, C } },
    //% "its header has no usable \"%1\""
    { "its header has no usable \"%1\"", QT_TRID_NOOP("CliReasonPlanHeaderField") },
    //% "its header's \"%1\" is %2, outside %3 to %4"
    { "its header's \"%1\" is %2, outside %3 to %4", QT_TRID_NOOP("CliReasonPlanHeaderRange") },
    //% "its header's \"%1\" is %2, which is no format this program writes"
    { "its header's \"%1\" is %2, which is no format this program writes",
        QT_TRID_NOOP("CliReasonPlanHeaderFormat") },
    //% "its header's \"%1\" is %2, not a size above 0"
    { "its header's \"%1\" is %2, not a size above 0", QT_TRID_NOOP("CliReasonPlanHeaderSize") },
    //% "its destination %1 is the root folder or a folder of the system (/bin, /boot, /dev, /etc, "
    //% "/lib, /proc, /sbin, /sys, /usr and below), where a plan never writes"
    { "its destination %1 is the root folder or a folder of the system (/bin, /boot, /dev, /etc, "
      "/lib, /proc, /sbin, /sys, /usr and below), where a plan never writes",
        QT_TRID_NOOP("CliReasonPlanSystemDestination") },
    //% "its destination %1 leads through links to %2, the root folder or a folder of the system, "
    //% "where a plan never writes"
    { "its destination %1 leads through links to %2, the root folder or a folder of the system, "
      "where a plan never writes",
        QT_TRID_NOOP("CliReasonPlanDestinationLink") },
    //% "the output %1 is not an image's name: it is hidden or has no extension of a format this "
    //% "program writes"
    { "the output %1 is not an image's name: it is hidden or has no extension of a format this "
      "program writes",
        QT_TRID_NOOP("CliReasonPlanOutputNotAnImage") },
    //% "the folder of %1 leads out of the plan's destination %2 through a link"
    { "the folder of %1 leads out of the plan's destination %2 through a link",
        QT_TRID_NOOP("CliReasonPlanOutputThroughLink") },
    //% "a size of its header is damaged"
    { "a size of its header is damaged", QT_TRID_NOOP("CliReasonPlanSizeDamaged") },
    //% "the entry is damaged or incomplete"
    { "the entry is damaged or incomplete", QT_TRID_NOOP("CliReasonPlanEntryDamaged") },
    //% "the entry has %1 outputs where the plan has %2"
    { "the entry has %1 outputs where the plan has %2", QT_TRID_NOOP("CliReasonPlanEntryOutputs"),
        { C, C } },
    //% "an output of the entry is damaged"
    { "an output of the entry is damaged", QT_TRID_NOOP("CliReasonPlanOutputDamaged") },
    //% "the output %1 is not below the plan's destination %2"
    { "the output %1 is not below the plan's destination %2",
        QT_TRID_NOOP("CliReasonPlanOutputOutside") },
    //% "the entry is in position %1 where %2 was due"
    { "the entry is in position %1 where %2 was due", QT_TRID_NOOP("CliReasonPlanEntryPosition"),
        { C, C } },
    //% "it cannot be opened: %1"
    { "it cannot be opened: %1", QT_TRID_NOOP("CliReasonCannotBeOpened") },
    //% "line %1 is longer than 1 MiB"
    { "line %1 is longer than 1 MiB", QT_TRID_NOOP("CliReasonLineTooLong"), { C } },
    //% "it cannot be read to its end"
    { "it cannot be read to its end", QT_TRID_NOOP("CliReasonNotReadToEnd") },
    //% "%1 holds the records of an earlier plan of this name: remove it, or write the plan under "
    //% "another name"
    { "%1 holds the records of an earlier plan of this name: remove it, or write the plan under "
      "another name",
        QT_TRID_NOOP("CliReasonEarlierPlanRecords") },
    //% "the record of done outputs %1 cannot be used: %2"
    { "the record of done outputs %1 cannot be used: %2",
        QT_TRID_NOOP("CliReasonDoneRecordUnusable"), { T, R } },
    //% "another task is converting this share of the plan (%1 is in use)"
    { "another task is converting this share of the plan (%1 is in use)",
        QT_TRID_NOOP("CliReasonShareInUse") },
    //% "cannot lock %1: %2"
    { "cannot lock %1: %2", QT_TRID_NOOP("CliReasonCannotLock") },
    //% "the options of the plan are not usable"
    { "the options of the plan are not usable", QT_TRID_NOOP("CliReasonPlanOptions") },
    //% "the size \"%1\" of the plan is not usable"
    { "the size \"%1\" of the plan is not usable", QT_TRID_NOOP("CliReasonPlanSizeOptions") },
    //% "the file does not exist or cannot be read"
    { "the file does not exist or cannot be read", QT_TRID_NOOP("CliReasonSourceUnreadable") },
    //% "changed since the plan was made"
    { "changed since the plan was made", QT_TRID_NOOP("CliReasonChangedSincePlan") },
    //% "the file \"%1\" exists and was not written by this plan: it is not replaced"
    { "the file \"%1\" exists and was not written by this plan: it is not replaced",
        QT_TRID_NOOP("CliReasonNotThePlansFile") },
    //% "it is larger than 1 GiB"
    { "it is larger than 1 GiB", QT_TRID_NOOP("CliReasonReportTooLarge") },
    //% "it is not a --json summary of kestrane-resize"
    { "it is not a --json summary of kestrane-resize", QT_TRID_NOOP("CliReasonNotAReport") },
    //% "its shard %1 is not K/N, whole numbers with 1 <= K <= N <= %2"
    { "its shard %1 is not K/N, whole numbers with 1 <= K <= N <= %2",
        QT_TRID_NOOP("CliReasonReportShard") },
    //% "a name holds a NUL byte (use --null for names ended by NUL bytes)"
    { "a name holds a NUL byte (use --null for names ended by NUL bytes)",
        QT_TRID_NOOP("CliReasonListNul") },
    //% "a name is longer than %1 bytes"
    { "a name is longer than %1 bytes", QT_TRID_NOOP("CliReasonListNameTooLong"), { C } },
    //% "the list cannot be read to its end: %1"
    { "the list cannot be read to its end: %1", QT_TRID_NOOP("CliReasonListNotReadBecause") },
    //% "the list cannot be read to its end"
    { "the list cannot be read to its end", QT_TRID_NOOP("CliReasonListNotRead") },

    // Undoing a run (RunUndo.cpp) and its journal (RunJournal.cpp).
    //% "missing: it was moved or removed since"
    { "missing: it was moved or removed since", QT_TRID_NOOP("CliReasonUndoMissing") },
    //% "changed since the run: left alone"
    { "changed since the run: left alone", QT_TRID_NOOP("CliReasonUndoChanged") },
    //% "cannot be removed: %1"
    { "cannot be removed: %1", QT_TRID_NOOP("CliReasonUndoNotRemoved") },
    //% "left in place: the file it replaced cannot be put back (%1)"
    { "left in place: the file it replaced cannot be put back (%1)",
        QT_TRID_NOOP("CliReasonUndoOutputKept"), { R } },
    //% "not undone: the journal names paths that no run writes"
    { "not undone: the journal names paths that no run writes",
        QT_TRID_NOOP("CliReasonUndoUnusableLine") },
    //% "not put back: its place is taken; it is still in the Trash as %1"
    { "not put back: its place is taken; it is still in the Trash as %1",
        QT_TRID_NOOP("CliReasonUndoPlaceTaken") },
    //% "cannot be marked undone: a second undo would try again"
    { "cannot be marked undone: a second undo would try again",
        QT_TRID_NOOP("CliReasonUndoNotMarked") },
    //% "cannot open the journal %1: %2"
    { "cannot open the journal %1: %2", QT_TRID_NOOP("CliReasonJournalNotOpened") },
    //% "the run of %1 is still going, or it is being undone: try again when it ends"
    { "the run of %1 is still going, or it is being undone: try again when it ends",
        QT_TRID_NOOP("CliReasonJournalBusy") },
    //% "cannot read the journal %1: %2"
    { "cannot read the journal %1: %2", QT_TRID_NOOP("CliReasonJournalNotReadBecause") },
    //% "cannot read the journal %1"
    { "cannot read the journal %1", QT_TRID_NOOP("CliReasonJournalNotRead") },
    //% "%1 is too large to be a run's journal"
    { "%1 is too large to be a run's journal", QT_TRID_NOOP("CliReasonJournalTooLarge") },
    //% "%1 is not a run's journal (line %2)"
    { "%1 is not a run's journal (line %2)", QT_TRID_NOOP("CliReasonNotAJournal"), { T, C } },
    //% "there is no folder for the run's journal"
    { "there is no folder for the run's journal", QT_TRID_NOOP("CliReasonNoJournalFolder") },
    //% "cannot write the run's journal in %1: %2"
    { "cannot write the run's journal in %1: %2", QT_TRID_NOOP("CliReasonJournalNotWrittenIn") },
    //% "cannot write the run's journal in %1"
    { "cannot write the run's journal in %1", QT_TRID_NOOP("CliReasonJournalNotCreatedIn") },
    //% "cannot write the run's journal %1"
    { "cannot write the run's journal %1", QT_TRID_NOOP("CliReasonJournalNotWritten") },

    // The Trash (Trash.cpp).
    //% "cannot make the Trash folder %1: %2"
    { "cannot make the Trash folder %1: %2", QT_TRID_NOOP("CliReasonTrashNotMadeBecause") },
    //% "cannot make the Trash folder %1"
    { "cannot make the Trash folder %1", QT_TRID_NOOP("CliReasonTrashNotMade") },
    //% "no Trash can be made on the volume at %1 (it would be %2)"
    { "no Trash can be made on the volume at %1 (it would be %2)",
        QT_TRID_NOOP("CliReasonNoTrashOnVolume") },
    //% "%1 is not a Trash information file"
    { "%1 is not a Trash information file", QT_TRID_NOOP("CliReasonNotTrashInfo") },
    //% "cannot move %1 to the Trash: the Trash %2 is on another volume"
    { "cannot move %1 to the Trash: the Trash %2 is on another volume",
        QT_TRID_NOOP("CliReasonTrashOtherVolume") },
    //% "cannot move %1 to the Trash: no free name in %2"
    { "cannot move %1 to the Trash: no free name in %2", QT_TRID_NOOP("CliReasonTrashNoFreeName") },
    //% "cannot move %1 to the Trash: %2"
    { "cannot move %1 to the Trash: %2", QT_TRID_NOOP("CliReasonNotTrashed") },
    //% "cannot write in the Trash %1: %2"
    { "cannot write in the Trash %1: %2", QT_TRID_NOOP("CliReasonTrashNotWritable") },
    //% "%1 is no longer in the Trash"
    { "%1 is no longer in the Trash", QT_TRID_NOOP("CliReasonNoLongerInTrash") },
    //% "cannot put %1 back from the Trash: another file is there"
    { "cannot put %1 back from the Trash: another file is there",
        QT_TRID_NOOP("CliReasonNotPutBackTaken") },
    //% "cannot put %1 back from the Trash: %2"
    { "cannot put %1 back from the Trash: %2", QT_TRID_NOOP("CliReasonNotPutBack") },
    //% "cannot write %1: %2"
    { "cannot write %1: %2", QT_TRID_NOOP("CliReasonCannotWrite") },
    //% "cannot read %1: %2"
    { "cannot read %1: %2", QT_TRID_NOOP("CliReasonCannotRead") },
};

QString translated(const char* id)
{
    return qtTrId(id);
}

// The placeholder number at `at` ("%1" to "%9"), or 0.
int placeholderAt(std::string_view pattern, size_t at)
{
    if (at + 1 < pattern.size() && pattern[at] == '%' && pattern[at + 1] >= '1'
        && pattern[at + 1] <= '9')
        return pattern[at + 1] - '0';
    return 0;
}

std::optional<long long> wholeNumber(std::string_view text)
{
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// A number as the lower layers write it (digits, at most one decimal point) and its decimals.
std::optional<std::pair<double, int>> decimalNumber(std::string_view text)
{
    if (text.empty() || text.front() == '.' || text.back() == '.')
        return std::nullopt;
    for (const char c : text) {
        if ((c < '0' || c > '9') && c != '.')
            return std::nullopt;
    }
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    const size_t point = text.find('.');
    return std::pair { value, point == std::string_view::npos ? 0 : int(text.size() - point - 1) };
}

struct Unit {
    std::string_view english;
    const char* id;
};

const Unit kSizeUnits[] = {
    //% "%1 bytes"
    { "bytes", QT_TRID_NOOP("CliSizeBytes") },
    //% "%1 byte"
    { "byte", QT_TRID_NOOP("CliSizeByte") },
    //% "%1 kB"
    { "kB", QT_TRID_NOOP("CliSizeKB") },
    //% "%1 MB"
    { "MB", QT_TRID_NOOP("CliSizeMB") },
    //% "%1 GB"
    { "GB", QT_TRID_NOOP("CliSizeGB") },
    //% "%1 TB"
    { "TB", QT_TRID_NOOP("CliSizeTB") },
    //% "%1 KiB"
    { "KiB", QT_TRID_NOOP("CliSizeKiB") },
    //% "%1 MiB"
    { "MiB", QT_TRID_NOOP("CliSizeMiB") },
    //% "%1 GiB"
    { "GiB", QT_TRID_NOOP("CliSizeGiB") },
    //% "%1 TiB"
    { "TiB", QT_TRID_NOOP("CliSizeTiB") },
};

const Unit kDurationUnits[] = {
    //% "%1 min"
    { "min", QT_TRID_NOOP("CliDurationMinutes") },
    //% "%1 s"
    { "s", QT_TRID_NOOP("CliDurationSeconds") },
    //% "%1 ms"
    { "ms", QT_TRID_NOOP("CliDurationMilliseconds") },
};

// "<number> <unit>" in the locale's way, when `text` is one of `units`.
template <size_t N> std::optional<QString> quantity(std::string_view text, const Unit (&units)[N])
{
    const size_t space = text.find(' ');
    if (space == std::string_view::npos)
        return std::nullopt;
    const auto number = decimalNumber(text.substr(0, space));
    if (!number)
        return std::nullopt;
    for (const Unit& unit : units) {
        if (unit.english == text.substr(space + 1))
            return translated(unit.id).arg(QLocale().toString(number->first, 'f', number->second));
    }
    return std::nullopt;
}

// The text of one placeholder, or nothing when it does not hold what the entry says.
std::optional<QString> filled(Fill fill, std::string_view text)
{
    // Only a name may be empty (a size's suffix, say).
    if (text.empty() && fill != Fill::Text)
        return std::nullopt;
    switch (fill) {
    case Fill::Text:
        return QString::fromUtf8(text.data(), qsizetype(text.size()));
    case Fill::Reason:
        return ReasonText(std::string(text));
    case Fill::Count:
        if (const auto number = wholeNumber(text))
            return QLocale().toString(*number);
        return std::nullopt;
    case Fill::Size:
        return quantity(text, kSizeUnits);
    case Fill::Duration:
        return quantity(text, kDurationUnits);
    }
    return std::nullopt;
}

// Whether a placeholder may hold `text`: numbers and sizes must read as such; a reason within
// is translated only once the whole sentence matched.
bool holds(Fill fill, std::string_view text)
{
    if (fill == Fill::Reason)
        return !text.empty();
    return filled(fill, text).has_value();
}

// Whether `reason` from `at` is `pattern` from `from`, its placeholders taken (into `fills`).
// A placeholder takes at least one character, unless it is text between fixed words; where the
// words after it occur more than once (a path may hold them), each place is tried.
bool matches(const ReasonEntry& entry, size_t from, std::string_view reason, size_t at,
    std::array<std::string_view, 9>& fills, int& budget)
{
    // A name that repeats the words many times over would make the places to try explode; past
    // the budget the reason is shown as it is.
    if (--budget < 0)
        return false;
    const std::string_view pattern = entry.english;
    if (from == pattern.size())
        return at == reason.size();
    const int number = placeholderAt(pattern, from);
    if (number == 0) {
        size_t next = from;
        while (next < pattern.size() && placeholderAt(pattern, next) == 0)
            ++next;
        const std::string_view words = pattern.substr(from, next - from);
        return reason.substr(at, words.size()) == words
            && matches(entry, next, reason, at + words.size(), fills, budget);
    }
    const Fill fill = number <= int(entry.fills.size()) ? entry.fills[size_t(number - 1)] : T;
    const size_t after = from + 2;
    size_t wordsEnd = after;
    while (wordsEnd < pattern.size() && placeholderAt(pattern, wordsEnd) == 0)
        ++wordsEnd;
    const std::string_view words = pattern.substr(after, wordsEnd - after);
    if (words.empty()) {
        if (!holds(fill, reason.substr(at)))
            return false;
        fills[size_t(number - 1)] = reason.substr(at);
        return true;
    }
    for (size_t end = reason.find(words, fill == Fill::Text ? at : at + 1);
         end != std::string_view::npos; end = reason.find(words, end + 1)) {
        if (holds(fill, reason.substr(at, end - at))
            && matches(entry, after, reason, end, fills, budget)) {
            fills[size_t(number - 1)] = reason.substr(at, end - at);
            return true;
        }
    }
    return false;
}

} // namespace

std::string WithControlsShown(std::string_view text)
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // C1 controls come as two bytes in UTF-8: C2 80 to C2 9F.
        const bool c1 = byte == 0xC2 && i + 1 < text.size()
            && static_cast<unsigned char>(text[i + 1]) >= 0x80
            && static_cast<unsigned char>(text[i + 1]) <= 0x9F;
        if (byte >= 0x20 && byte != 0x7F && !c1) {
            out += text[i];
            continue;
        }
        if (c1) {
            const auto code = static_cast<unsigned char>(text[++i]);
            out += "\\u00";
            out += kHex[code >> 4];
            out += kHex[code & 0xF];
        } else if (byte == '\r') {
            out += "\\r";
        } else if (byte == '\n') {
            out += "\\n";
        } else if (byte == '\t') {
            out += "\\t";
        } else {
            out += "\\x";
            out += kHex[byte >> 4];
            out += kHex[byte & 0xF];
        }
    }
    return out;
}

std::string FilledIn(const QString& text, const std::vector<std::string>& values)
{
    const std::string pattern = text.toStdString();
    std::string out;
    for (size_t i = 0; i < pattern.size(); ++i) {
        const int number = placeholderAt(pattern, i);
        if (number > 0 && size_t(number) <= values.size()) {
            out += WithControlsShown(values[size_t(number - 1)]);
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

std::string ReasonBytes(const std::string& reason)
{
    for (const ReasonEntry& entry : kReasons) {
        std::array<std::string_view, 9> taken;
        int budget = 1000;
        if (!matches(entry, 0, reason, 0, taken, budget))
            continue;
        int count = 0;
        for (size_t at = 0; at < entry.english.size(); ++at)
            count = std::max(count, placeholderAt(entry.english, at));
        std::vector<std::string> fills;
        for (int i = 0; i < count; ++i) {
            const Fill fill = size_t(i) < entry.fills.size() ? entry.fills[size_t(i)] : T;
            const std::string_view text = taken[size_t(i)];
            if (fill == Fill::Text)
                fills.emplace_back(text);
            else if (fill == Fill::Reason)
                fills.push_back(ReasonBytes(std::string(text)));
            else
                fills.push_back(filled(fill, text).value_or(QString()).toStdString());
        }
        return FilledIn(translated(entry.id), fills);
    }
    return WithControlsShown(reason);
}

QString ReasonText(const std::string& reason)
{
    return QString::fromStdString(ReasonBytes(reason));
}

std::vector<std::string> UndoLines(const UndoSummary& summary)
{
    if (!summary.error.empty())
        return { ReasonBytes(summary.error) };
    if (summary.alreadyUndone) {
        if (summary.undoneAt.empty())
            //% "this run was already undone; nothing was done"
            return { qtTrId("CliUndoAlreadyDone").toStdString() };
        //% "this run was already undone (%1); nothing was done"
        return { FilledIn(qtTrId("CliUndoAlreadyDoneAt"), { summary.undoneAt }) };
    }
    std::vector<std::string> lines;
    for (const UndoProblem& problem : summary.problems) {
        //% "%1: %2"
        lines.push_back(FilledIn(
            qtTrId("CliUndoProblemLine"), { problem.path.string(), ReasonBytes(problem.reason) }));
    }
    const QLocale locale;
    const auto number
        = [&locale](int64_t value) { return locale.toString(qlonglong(value)).toStdString(); };
    if (summary.problems.empty()) {
        //% "outputs removed: %1 of %2, replaced files put back: %3 of %4"
        lines.push_back(FilledIn(qtTrId("CliUndoTotals"),
            { number(summary.removed), number(summary.outputs), number(summary.restored),
                number(summary.replaced) }));
    } else {
        //% "outputs removed: %1 of %2, replaced files put back: %3 of %4; problems: %5"
        lines.push_back(FilledIn(qtTrId("CliUndoTotalsWithProblems"),
            { number(summary.removed), number(summary.outputs), number(summary.restored),
                number(summary.replaced), number(int64_t(summary.problems.size())) }));
    }
    return lines;
}

QStringList UndoTexts(const UndoSummary& summary)
{
    QStringList lines;
    for (const std::string& line : UndoLines(summary))
        lines << QString::fromStdString(line);
    return lines;
}
