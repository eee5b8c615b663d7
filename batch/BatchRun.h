// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// One conversion run over a snapshot of list entries: capture and check the options, decide each
// output's folder and name, carry the dates over, convert, and report honestly what was written
// and what failed. The run happens on a conversion worker; everything the user sees or sets is
// asked of the host, which answers on its own terms (a window's main thread, or the command
// line). How one file is converted is a function, so that it can run wherever decoding user
// files is safe.

#include "ImageListEntry.h"
#include "OptionsCapture.h"
#include "RenamePattern.h"
#include "Trash.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// Progress status codes of a run: begun first, then one per file begun and one per file ended
// (written or failed; a file ends after it began, and with several files converting at once in
// the order they end), and ended last.
enum RunStatus : int {
    kRunStatusBegun = 1,
    kRunStatusFileBegun = 3,
    kRunStatusFileEnded = 4,
    kRunStatusEnded = 5,
};

struct FileFailure {
    std::filesystem::path source;
    std::filesystem::path destination;
    std::string reason; // plain (see FailureReason.h)
    std::string details = {}; // the library's own text, when it says more
    std::string variant = {}; // the output's size variant, in a run of several sizes
};

// The failure of `source` described by `text` (an engine's, a library's or a worker's words):
// the plain reason and, as details, the text it came from.
FileFailure MakeFileFailure(const std::filesystem::path& source,
    const std::filesystem::path& destination, const std::string& text);

// What a run did.
struct RunReport {
    bool started = false; // false when the options were refused
    bool cancelled = false;
    int64_t entries = 0; // in the run
    int64_t written = 0; // files actually written
    std::vector<std::filesystem::path> outputs; // in run order
    std::vector<ConversionOutcome> outcomes; // how each of `outputs` came to be
    std::vector<std::filesystem::path> outputSources; // the source of each of `outputs`
    std::vector<std::string> outputVariants; // the size variant of each; empty names without
    std::vector<FileFailure> failures; // in run order
    std::vector<std::filesystem::path> notBegun; // sources left when the run was cancelled
    std::string lastFileName; // of the last file begun
    std::filesystem::path destination;
    // The run's journal (see RunJournal.h), when its host keeps one, it could be written and the
    // run wrote any file.
    std::filesystem::path journal;
    std::string journalError; // why the journal is missing or incomplete
    // The files that outputs replaced, now in the Trash, in the order they were replaced.
    std::vector<TrashEntry> trashed;
    // Why the run did not start, when its size variants (CheckSizeVariants), its rename settings
    // (CheckRenameSettings) or its destination folder (DestinationFolderProblem) were refused.
    std::string refusal;
};

// One output of each source, in a run of several sizes: its size (the size fields of `controls`:
// scale option, unit, width, height, resample, upsample, sharpen and resolution; the run's own
// settings give the rest), its format, and where it goes: `subfolder` below the folder the
// source's output would go to (mirrored folders included), `suffix` after the base name.
struct SizeVariant {
    std::string name; // e.g. "web" or "2048px", named in reports
    ConversionControlsSnapshot controls;
    std::optional<int32_t> outputType; // none: the run's
    std::filesystem::path subfolder; // relative, one or more plain names; empty: none
    std::string suffix; // no separator
};

// Empty when `variants` can be written side by side; otherwise why not, in plain words: a
// sub-folder that is absolute or climbs out (".."), a suffix with a "/", or, with two or more
// variants, one without a sub-folder or suffix of its own (two variants with the same
// sub-folder and suffix would write the same files).
std::string CheckSizeVariants(const std::vector<SizeVariant>& variants);

// Moves the complete `temporary` over `destination` as a run with overwriting does: a file there
// goes to the Trash first (`replaced` says where), and is never deleted; when it cannot go to the
// Trash nothing is replaced. `beforeMove` is called, with the Trash entry when there is one, once
// the file there is in the Trash and before the output is moved, so that the run's journal says
// what is about to happen before it happens.
bool ReplaceFileKeepingOld(const std::filesystem::path& temporary,
    const std::filesystem::path& destination, std::optional<TrashEntry>& replaced,
    std::string* reason,
    const std::function<void(const std::optional<TrashEntry>&)>& beforeMove = {});

class RunHost : public OptionsHost {
public:
    // The settings, read when the run (or, for the two folder settings, each decision) needs
    // them.
    virtual ConversionControlsSnapshot conversionControls() = 0;
    virtual RenameSettings renameSettings() = 0;
    virtual bool maintainDirectory() = 0;
    // Whether a run of one image writes straight into the destination, whatever its folder (the
    // window's run of one row); otherwise its folder's tree is kept as in any run.
    virtual bool singleImageIntoDestination() { return true; }
    virtual bool overwriteExisting() = 0;
    virtual bool preserveCreationDate() = 0;
    virtual bool preserveModificationDate() = 0;

    virtual void beginProgress(int64_t files) = 0;
    // Called on the run's own thread, one call at a time. `fileName` is the source's file name.
    // `index` counts from 1: for a file begun, its place in the run; for a file ended, the
    // number of files ended so far.
    virtual void changeProgressStatus(int code, int64_t index, const std::string& fileName) = 0;
    virtual void endProgress() = 0;
    virtual bool isCancelled() = 0;
    virtual void clearCancel() = 0;
    // After a run that was not cancelled: the notification and the completion alert.
    virtual void runCompleted(const RunReport& report) = 0;
    // Where the run writes its journal: empty (the default) for runs that keep none, such as
    // previews and converted copies handed to another program.
    virtual std::filesystem::path journalFolder() { return {}; }
};

// Converts one file (the engine's PerformImageConversion through ConvertImageFormatFromURL, or
// the same in another process). A run calls it with `request.fillDestination` set and `output`
// the empty temporary file it made for the file in the destination's folder: the converter fills
// that file and creates or moves no other; the run moves it into place once it is complete, and
// removes it otherwise. Without `fillDestination`, `output` is the destination itself.
using FileConverter
    = std::function<bool(const std::filesystem::path& source, const std::filesystem::path& output,
        const ImageConversion& request, const FileAttributes* attributes, std::string* reason)>;

// Converts one source into several outputs (PerformImageConversions, or the same in another
// process). As with FileConverter, a run sets `shared.fillDestination` and gives each output the
// empty temporary file it made for it. Each output's result is filled in; true when all were
// written.
using FileSetConverter = std::function<bool(const std::filesystem::path& source,
    const ImageConversion& shared, std::vector<ConversionOutput>& outputs)>;

// What each output of a source is made with: the run's own options, or a size variant's (its
// size, format, sub-folder and suffix).
struct OutputSlot {
    std::string name; // the variant's; empty for the run's own
    ImageConversionOptions options;
    ImageResizeOptions resize;
    std::filesystem::path subfolder;
    std::string suffix;
};

// The run's options checked and read into `request`, as a run does, and the slots of its outputs:
// one of its own without variants, else one per variant. False, with `host` told, when they are
// not usable; `unusable` then points to the variant at fault (null: the run's own options).
bool MakeOutputSlots(const ConversionControlsSnapshot& controls,
    const std::vector<SizeVariant>& variants, OptionsHost& host, ImageConversion& request,
    std::vector<OutputSlot>& slots, const SizeVariant** unusable = nullptr);

// Converts the outputs of `source` that have a temporary file (`temporaries[k]` for slot `k`;
// empty: not made) with their slots' options: a single output with `convert`, several in one
// call of `convertSet`, which decodes the source once. The results are in slot order; outputs
// not made are left unwritten, with no reason.
std::vector<ConversionOutput> ConvertOutputs(const std::filesystem::path& source,
    const ImageConversion& request, const std::vector<OutputSlot>& slots,
    const std::vector<std::filesystem::path>& temporaries, const FileAttributes* attributes,
    const FileConverter& convert, const FileSetConverter& convertSet);

// The set converter in this process.
bool ConvertSetInProcess(const std::filesystem::path& source, const ImageConversion& shared,
    std::vector<ConversionOutput>& outputs);

// The converter in this process.
bool ConvertInProcess(const std::filesystem::path& source, const std::filesystem::path& output,
    const ImageConversion& request, const FileAttributes* attributes, std::string* reason);

// The dates to carry over, when the creation-date setting is on. A file's birth time cannot be
// set here, so what is carried is the modification time, and only when the modification-date
// setting is on too. None when nothing is to be carried or the source cannot be read.
std::optional<FileAttributes> GetFileAttributes(
    const std::filesystem::path& source, bool preserveCreationDate, bool preserveModificationDate);

// The run over `snapshot` (entries in run order) into `destination`, converting up to `jobs`
// files at once (the converter must then be safe to call from several threads). Names, status
// lines and the report follow the run order whatever the number of jobs, so that without
// failures the outputs do not depend on it: a file whose output or source is the output or the
// source of an earlier file still converting waits for it, so that with overwriting the later
// file in run order wins. Without overwriting no file is ever replaced, even one that another
// program creates meanwhile: the output then takes the next free name, and the report names the
// file actually written. With overwriting, a file that an output replaces is moved to the Trash
// first (see Trash.h); when it cannot be, that file fails and the old file stays as it was. Each
// file is recorded in the run's journal before it is moved into place, when the host names a
// journal folder. Temporary files that killed runs left in a folder (and no other file) are
// removed before the run writes there (RemoveLeftoverTemporaryFiles). Once the host says cancel,
// no further file is begun.
RunReport ConvertImage(const std::vector<ImageListEntry>& snapshot,
    const std::filesystem::path& destination, RunHost& host, const FileConverter& convert,
    size_t jobs = 1);

// The same run with one output per source and variant, each source decoded once by
// `convertSet`. Every output is decided, moved into place, reported and counted on its own
// (progress still counts sources), under the same rules as above: a file of the run that reads or
// writes what another output writes waits for it. Variants that CheckSizeVariants refuses start
// nothing: the report says why in `refusal`, as do rename settings that CheckRenameSettings refuses
// and a destination where no file can be written. No variants is the run above with `convert`; one
// variant is that run at the variant's size, place and format.
RunReport ConvertImage(const std::vector<ImageListEntry>& snapshot,
    const std::filesystem::path& destination, RunHost& host,
    const std::vector<SizeVariant>& variants, const FileConverter& convert,
    const FileSetConverter& convertSet, size_t jobs = 1);

// The completion message of a run: the string table key and its arguments. One file written:
// its name; otherwise the number of files written and the plural ending. When files failed, a
// second part follows: `failedKey` with the number of failed files and its plural ending, then
// one line per failure, key kFailedFileLineKey with the file name and the reason.
inline constexpr const char* kFailedFileLineKey = "ResizeFailedFileLine";
struct CompletionMessage {
    const char* key;
    std::string fileName;
    int64_t count = 0;
    std::string pluralEnding;
    const char* failedKey = nullptr; // "ResizeFailedMessage" when any file failed
    int64_t failedCount = 0;
    std::string failedPluralEnding;
    // Of the files written, those that are their source's own bytes: because the source already
    // was the output asked for, and because the encoded output was larger (so it is unresized).
    int64_t unchangedCount = 0;
    int64_t sourceSmallerCount = 0;
};
CompletionMessage CompletionMessageFor(const RunReport& report);
