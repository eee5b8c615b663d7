// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReasonTexts.h"

#include "BatchRun.h"
#include "FailureReason.h"
#include "PseudoTranslation.h"
#include "RunUndo.h"
#include "TestSupport.h"

#include <QLocale>
#include <cerrno>
#include <fstream>
#include <gtest/gtest.h>

namespace {

// Sets the default locale for as long as it lives.
class ScopedLocale {
public:
    explicit ScopedLocale(const QLocale& locale) { QLocale::setDefault(locale); }
    ~ScopedLocale() { QLocale::setDefault(m_previous); }
    ScopedLocale(const ScopedLocale&) = delete;
    ScopedLocale& operator=(const ScopedLocale&) = delete;

private:
    QLocale m_previous;
};

int marks(const QString& text)
{
    return static_cast<int>(text.count(kPseudoOpen));
}

struct ReasonCase {
    std::string text; // as a lower layer makes it
    // Translated texts in the shown reason: more than one for a reason in a reason, or a size.
    int marks = 1;
};

// Every sentence the engine, the batch, the worker and the shared file helpers fail with, one of
// each kind (with a path, a system message, a number or another reason where the sentence has
// one). A failure of a file is shown as ExplainFailure() makes it; the others as they are.
const ReasonCase kFileFailures[] = {
    // Plain reasons, and what the libraries' words are sorted into.
    { kReasonDamaged },
    { kReasonUnsupported },
    { kReasonTooLarge },
    { "" }, // an empty text is a failed conversion
    { "VipsJpeg: Premature end of input file" },
    { "magick2vips: libMagick error: no decode delegate for this image format `' @ "
      "error/constitute.c/ReadImage/741" },
    { "tiffload: out of memory" },
    { "somelibrary: something went wrong" },
    // Reading (engine/SourceLoader.cpp, ImageSource.cpp, MagickLoader.cpp, RawDecoder.cpp...).
    { CouldNotBeRead(EACCES) },
    { CouldNotBeRead(EIO) },
    { "the file does not exist" },
    { "not a file" },
    { "not an image file" },
    { "not an image file, or a format that cannot be read" },
    { "images with more than four channels cannot be read from this format" },
    { "cannot read the icon file" },
    { "cannot read the Targa file" },
    { "not a gray Targa image of 16 bits a pixel" },
    { "the file is truncated" },
    { "the file is damaged (a run goes past the image)" },
    { "the file cannot be decoded" },
    { "the file is damaged: insufficient image data in file `x.pcx' @ error/pcx.c/ReadPCXImage/1" },
    { "the image is too large to decode: width or height exceeds limit `x.png' @ "
      "error/cache.c/OpenPixelCache/3909" },
    { "the image is too large to decode (70000 × 100 pixels; ImageMagick reads at most 65535 × "
      "65535)" },
    { "improper image header" },
    { "cannot read the file" },
    { "cannot open the file" },
    { "the file is too large" },
    { "the Photoshop header cannot be read" },
    { "not a file for ImageMagick" },
    { "the image has no pixels" },
    { "the image is too large (12000 × 10000 pixels; the limit is 100 megapixels)" },
    { "the image is too large (70000 × 2 pixels)" },
    { "Cannot open camera raw file /photos/IMG_1.CR2" },
    { "Cannot read camera raw file IMG_1.CR2: Unsupported file format or not RAW file" },
    { "Cannot decode camera raw file IMG_1.CR2: Out of order call of libraw function" },
    { "Camera raw file IMG_1.CR2 has no image" },
    { "the OpenEXR data window is empty or too large" },
    { "the OpenEXR file has no R, G, B or Y channel" },
    { "cannot read the OpenEXR header: Cannot read image file \"x.exr\". Invalid magic" },
    { "cannot decode the OpenEXR file: Error reading pixel data" },
    { "not an ICNS file" },
    { "ICNS file is truncated: it declares 900 bytes but has 20" },
    { "ICNS file ends inside an element header" },
    { "ICNS element 'ic07' has an invalid length of 3" },
    { "ICNS element 'ic07' runs past the end of the file" },
    { "ICNS element 'it32' is too short" },
    { "ICNS element 'is32' is corrupt" },
    { "ICNS element 's8mk' has 20 bytes of data instead of 256" },
    { "ICNS element 'ic07' has no pixels" },
    { "ICNS icon of 2048x2048 pixels is too large" },
    { "ICNS icon of 2048x2048 pixels exceeds the pixel limit" },
    { "ICNS file holds no icon image" },
    { "ICNS decoding failed: unexpected icon layout" },
    { "ICNS decoding ran out of memory" },
    { "the XMP packet nests too deeply" },
    { "the XMP toolkit could not be set up" },
    { "the XMP packet cannot be parsed" },
    { "XMP: Invalid XML" },
    { "the source has no drawable image" },
    { "the source could not be read again to be copied" },
    { "the image library cannot start" },
    { "no source file" },
    { "no destination file" },
    // Sizing and writing (TargetSize.cpp, WriteConvertedImage.cpp, PlanarJpeg.cpp, PsdWriter.cpp,
    // ExrWriter.cpp, IcnsCodec.cpp, CmykJpeg.cpp, FileSizeTarget.cpp, AtomicFile.cpp).
    { "the requested size is zero" },
    { kReasonSizeTooSmall },
    { "the output would be too large" },
    { "the conversion failed" },
    { "out of memory" },
    { "the image is empty" },
    { "the encoder failed" },
    { "the encoder produced no data" },
    { "the JPEG 2000 writer produced no codestream" },
    { "the JPEG 2000 writer produced no JP2 header for the resolution" },
    { "the JPEG XL writer produced no codestream" },
    { "the BMP writer left no room for the resolution" },
    { "the resampler failed" },
    { "the resampler made too few rows" },
    { "a resampled plane has the wrong size" },
    { "JPEG encoder: Bogus marker length" },
    { "the pixels could not be computed" },
    { "the image data exceeds the 4 GB a PSD file can hold" },
    { "40000x20 pixels is larger than the 30000 pixels a PSD allows on each side" },
    { "samples of type double cannot be stored; convert to 8 or 16 bits" },
    { "7 bands cannot be stored; expected gray, RGB or CMYK, with optional alpha" },
    { "a metadata block is too large for a PSD file" },
    { "complex-valued images cannot be written as OpenEXR" },
    { "unexpected band count while preparing OpenEXR channels" },
    { "unexpected pixel buffer size while encoding OpenEXR" },
    { "ICNS file would be too large" },
    { "ICNS encoding failed: the image is empty", 2 },
    { "ICNS encoding ran out of memory" },
    { "CMYK JPEG: empty canvas" },
    { "CMYK JPEG: libjpeg: Bogus marker length" },
    { "CMYK JPEG: libjpeg produced no data" },
    { "even at the lowest quality the output is 1.5 MB, over the 1 MB limit", 3 },
    { "the output is 812 bytes, over the 500 bytes limit, and its format has no quality setting "
      "to lower",
        3 },
    { "even reduced to one pixel the output is 2.1 KiB, over the 1 KiB limit", 3 },
    { "cannot create a file in /out: Permission denied" },
    { "cannot write the output: No space left on device" },
    { "cannot write the output: its temporary file is not a regular file" },
    { "a folder is in the way: /out/a.jpg" },
    { "cannot create /out/a.jpg: Read-only file system" },
    { "the name /out/a 1.jpg was taken meanwhile" },
    { "no free name for /out/a.jpg" },
    { "the destination folder does not exist: /out" },
    { CouldNotBeWritten(ENOSPC) },
    { "could not be written" },
    { "cannot read the output back: /out/.kst-Ab12Cd.jpg" },
    { "could not be written: the file it would replace cannot be moved to the Trash (cannot move "
      "/out/a.jpg to the Trash: the Trash /mnt/.Trash-0 is on another volume)",
        2 },
    { "could not be written: the file it would replace cannot be moved to the Trash (cannot move "
      "/out/a.jpg to the Trash: Permission denied); the file it would have replaced stays in the "
      "Trash, as it could not be put back (/out/a.jpg is no longer in the Trash)",
        3 },
    // An output of a plan (PlanExecution.cpp, PlanFile.cpp). The name is quoted: its words are
    // never taken for the reason's.
    { "the file does not exist or cannot be read" },
    { "changed since the plan was made" },
    { "the file \"/out/missing/truncated.jpg\" exists and was not written by this plan: it is not "
      "replaced" },
    { "cannot write the record of a written output: No space left on device" },
    { "cannot write the record of a temporary file: Input/output error" },
    // The worker processes (WorkerPool.cpp).
    { "the decoder crashed (signal 11)" },
    { "the decoder stopped unexpectedly" },
    { "the conversion took too long (over 2 min)", 2 },
    { "reading the file took too long (over 45 s)", 2 },
    { "needs more memory than allowed (over 1.5 GB for one file; KESTRANE_WORKER_MEMORY sets the "
      "limit)" },
    { "stopped before it was finished" },
    { "stopped before it was begun" },
    { "cannot start a worker: Too many open files" },
    { "cannot start the worker /usr/bin/kestrane-worker: No such file or directory" },
    { "the worker gave a malformed answer" },
    // The preview (Preview.cpp).
    { "the picture has no colour channels to show" },
    { "the picture could not be read back" },
    { "could not make a temporary folder for the preview" },
    { "the output could not be measured: No such file or directory" },
};

// Shown as they are made: the undo's, the journal's, the Trash's and the sizes' sentences, and
// a worker's where no file failed (a preview).
const ReasonCase kOtherReasons[] = {
    { "needs more memory than allowed (over 1.5 GB for one file; KESTRANE_WORKER_MEMORY sets the "
      "limit)",
        2 },
    { "missing: it was moved or removed since" },
    { "changed since the run: left alone" },
    { "cannot be removed: Permission denied" },
    { "left in place: the file it replaced cannot be put back (/out/a.jpg is no longer in the "
      "Trash)",
        2 },
    { "not undone: the journal names paths that no run writes" },
    { "not put back: its place is taken; it is still in the Trash as /home/u/.local/share/Trash/"
      "files/a.jpg" },
    { "cannot be marked undone: a second undo would try again" },
    { "cannot open the journal /j/run.jsonl: No such file or directory" },
    { "the run of /j/run.jsonl is still going, or it is being undone: try again when it ends" },
    { "cannot read the journal /j/run.jsonl: Permission denied" },
    { "cannot read the journal /j/run.jsonl" },
    { "/j/run.jsonl is too large to be a run's journal" },
    { "/j/run.jsonl is not a run's journal (line 3)" },
    { "there is no folder for the run's journal" },
    { "cannot write the run's journal in /j: Read-only file system" },
    { "cannot write the run's journal in /j" },
    { "cannot write the run's journal /j/run.jsonl" },
    { "cannot make the Trash folder /home/u/.local/share/Trash: Permission denied" },
    { "cannot make the Trash folder /mnt/.Trash-1000" },
    { "no Trash can be made on the volume at /mnt (it would be /mnt/.Trash-1000)" },
    { "cannot read /t/info/a.jpg.trashinfo: Permission denied" },
    { "/t/info/a.jpg.trashinfo is not a Trash information file" },
    { "cannot move /out/a.jpg to the Trash: Permission denied" },
    { "cannot move /out/a.jpg to the Trash: the Trash /mnt/.Trash-0 is on another volume" },
    { "cannot move /out/a.jpg to the Trash: no free name in /t" },
    { "cannot write in the Trash /t: No space left on device" },
    { "/out/a.jpg is no longer in the Trash" },
    { "cannot put /out/a.jpg back from the Trash: another file is there" },
    { "cannot put /out/a.jpg back from the Trash: Permission denied" },
    { "the size \"web\" has a sub-folder that is not a plain folder name below the destination: "
      "\"../x\"" },
    { "the size \"web\" has a name suffix with a \"/\": \"a/b\"" },
    { "the size \"web\" needs a sub-folder or a name suffix of its own: with several sizes, it "
      "would write over the others" },
    { "the size \"web\" would write the same files as another size (sub-folder \"w\", suffix "
      "\"\")" },
    { "the sizes \"web\" (of /in/a.jpg) and \"thumb\" (of /in/a_t.jpg) would both write "
      "/out/a_t.jpg" },
    // Plans (PlanFile.cpp): the reason of a plan that cannot be used holds another.
    { "the plan /p/run.plan cannot be used: it is empty", 2 },
    { "the plan /p/run.plan cannot be used: it cannot be opened: No such file or directory", 2 },
    { "the plan /p/run.plan cannot be used: it cannot be read to its end", 2 },
    { "the plan /p/run.plan cannot be used: line 2 is longer than 1 MiB", 2 },
    { "the plan /p/run.plan cannot be used: it is cut short (its last line is incomplete)", 2 },
    { "the plan /p/run.plan cannot be used: it is cut short: 2 of 1500 entries", 2 },
    { "the plan /p/run.plan cannot be used: line 1: it is not a plan (its first line is not a "
      "plan's header)",
        2 },
    { "the plan /p/run.plan cannot be used: line 1: it is a plan of version 2, this program reads "
      "version 1",
        2 },
    { "the plan /p/run.plan cannot be used: line 1: its header has no usable \"size.unit\"", 2 },
    { "the plan /p/run.plan cannot be used: line 1: its header's \"size.unit\" is 99, outside 1 "
      "to 6",
        2 },
    { "the plan /p/run.plan cannot be used: line 1: its header's \"variants[1].format\" is 8, "
      "which is no format this program writes",
        2 },
    { "the plan /p/run.plan cannot be used: line 1: its header's \"size.width\" is -1, not a size "
      "above 0",
        2 },
    { "the plan /p/run.plan cannot be used: line 1: its destination /etc is the root folder or a "
      "folder of the system (/bin, /boot, /dev, /etc, /lib, /proc, /sbin, /sys, /usr and below), "
      "where a plan never writes",
        2 },
    { "the plan /p/run.plan cannot be used: line 1: its destination /home/me/web leads through "
      "links to /etc, the root folder or a folder of the system, where a plan never writes",
        2 },
    { "the plan /p/run.plan cannot be used: line 2: the output /out/.bashrc is not an image's "
      "name: it is hidden or has no extension of a format this program writes",
        2 },
    { "the folder of /out/a/x.jpg leads out of the plan's destination /out through a link" },
    { "the plan /p/run.plan cannot be used: line 1: a size of its header is damaged", 2 },
    { "the plan /p/run.plan cannot be used: line 1: the size \"web\" has a name suffix with a "
      "\"/\": \"a/b\"",
        2 },
    { "the plan /p/run.plan cannot be used: line 4: it holds more entries than its header says",
        2 },
    { "the plan /p/run.plan cannot be used: line 2: the entry is damaged or incomplete", 2 },
    { "the plan /p/run.plan cannot be used: line 2: the entry has 1 outputs where the plan has 2",
        2 },
    { "the plan /p/run.plan cannot be used: line 2: an output of the entry is damaged", 2 },
    { "the plan /p/run.plan cannot be used: line 2: the output /out/../a.jpg is not below the "
      "plan's destination /out",
        2 },
    { "the plan /p/run.plan cannot be used: line 3: the entry is in position 5 where 2 was due",
        2 },
    { "cannot write /p/.kst-Ab12Cd: No space left on device" },
    { "/p/run.plan.done holds the records of an earlier plan of this name: remove it, or write the "
      "plan under another name" },
    // Its shares (PlanFile.cpp, PlanExecution.cpp).
    { "the record of done outputs /p/run.plan.done/1-of-2 cannot be used: line 7 is longer than 1 "
      "MiB",
        2 },
    { "cannot read /p/run.plan.done: Permission denied" },
    { "another task is converting this share of the plan (/p/run.plan.done/1-of-2 is in use)" },
    { "cannot lock /p/run.plan.done/1-of-2: No locks available" },
    { "the options of the plan are not usable" },
    { "the size \"web\" of the plan is not usable" },
    // The rename settings and the destination, refused before a run (RenamePattern.cpp,
    // DestinationNaming.cpp).
    { "the new name holds a \"/\", which no file name can hold" },
    { "the prefix holds a \"/\", which no file name can hold" },
    { "the suffix holds a \"/\", which no file name can hold" },
    { "the new name holds a control character (such as a line break or a tab), which no file name "
      "should hold" },
    { "the prefix holds a control character (such as a line break or a tab), which no file name "
      "should hold" },
    { "the suffix holds a control character (such as a line break or a tab), which no file name "
      "should hold" },
    { "the new name is empty and no number is added, so the outputs would have no name" },
    { "the new name \"..\" starts with a dot, so the outputs would be hidden files; choose one "
      "that does not, or put the number before it" },
    { "the prefix \".x\" starts with a dot, so the outputs would be hidden files; choose one that "
      "does not, or put the number before it" },
    { "the destination folder does not exist: /out" },
    { "the destination is not a folder: /out" },
    { "cannot use the destination folder /out: Permission denied" },
    { "cannot create /out: Permission denied" },
    // The reports that are merged, and the lists of files (CommandLine.cpp).
    { "it is larger than 1 GiB" },
    { "it is not a --json summary of kestrane-resize" },
    { "its shard \"5/3\" is not K/N, whole numbers with 1 <= K <= N <= 1000000" },
    { "a name holds a NUL byte (use --null for names ended by NUL bytes)" },
    { "a name is longer than 65536 bytes" },
    { "the list cannot be read to its end: basic_ios::clear: iostream error" },
    { "the list cannot be read to its end" },
};

// Under the pseudo-language every reason a user can be shown comes out translated: a sentence
// missing from the table would come out bare.
TEST(ReasonTexts, EveryReasonOfTheLowerLayersIsTranslated)
{
    const ScopedPseudoTranslation pseudo;
    ASSERT_TRUE(pseudo.loaded());
    const ScopedLocale c(QLocale::c());
    const auto check = [](const std::string& reason, int expectedMarks) {
        SCOPED_TRACE(reason);
        const QString text = ReasonText(reason);
        EXPECT_TRUE(text.startsWith(kPseudoOpen) && text.endsWith(kPseudoClose))
            << text.toStdString();
        EXPECT_EQ(marks(text), expectedMarks) << text.toStdString();
    };
    for (const ReasonCase& c : kFileFailures)
        check(ExplainFailure(c.text).reason, c.marks);
    for (const ReasonCase& c : kOtherReasons)
        check(c.text, c.marks);
}

// The table's English is the lower layers' own: in English every reason reads as it was made
// (a typo in the table's English or in a pattern would show here, or leave the reason bare).
TEST(ReasonTexts, EnglishReadsAsMade)
{
    const ScopedLocale c(QLocale::c());
    for (const ReasonCase& c : kFileFailures) {
        const std::string reason = ExplainFailure(c.text).reason;
        EXPECT_EQ(ReasonText(reason).toStdString(), reason);
    }
    for (const ReasonCase& c : kOtherReasons)
        EXPECT_EQ(ReasonText(c.text).toStdString(), c.text);
}

// Numbers and sizes inside reasons are written the locale's way; paths and the rest of what is
// filled in are kept as they are, even when they look like placeholders or numbers.
TEST(ReasonTexts, NumbersFollowTheLocaleAndPathsStayAsTheyAre)
{
    const ScopedLocale german(QLocale(QLocale::German, QLocale::Germany));
    const struct {
        std::string reason;
        std::string shown;
    } cases[] = {
        { "the image is too large (12000 × 10000 pixels; the limit is 100 megapixels)",
            "the image is too large (12.000 × 10.000 pixels; the limit is 100 megapixels)" },
        { "even at the lowest quality the output is 1.5 MB, over the 1 MB limit",
            "even at the lowest quality the output is 1,5 MB, over the 1 MB limit" },
        { "the output is 2048 bytes, over the 1.2 KiB limit, and its format has no quality "
          "setting to lower",
            "the output is 2.048 bytes, over the 1,2 KiB limit, and its format has no quality "
            "setting to lower" },
        { "the conversion took too long (over 1.5 min)",
            "the conversion took too long (over 1,5 min)" },
        { "cannot create /out/%2 1.5 MB.jpg: Permission denied",
            "cannot create /out/%2 1.5 MB.jpg: Permission denied" },
        { "cannot move /x/cannot move to the Trash: y to the Trash: Permission denied",
            "cannot move /x/cannot move to the Trash: y to the Trash: Permission denied" },
        // A name that is not UTF-8 keeps its bytes, so that the user can tell the file.
        { "cannot create /out/caf\xe9.jpg: Permission denied",
            "cannot create /out/caf\xe9.jpg: Permission denied" },
        // Not the table's: as it is.
        { "a sentence nobody wrote 1.5 MB", "a sentence nobody wrote 1.5 MB" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReasonBytes(c.reason), c.shown);
}

// Control characters in what a message shows (a CR from a list written on Windows, an escape
// sequence in a file's name) are written out, where a terminal would act on them or hide them;
// every other byte stays, letters of every script and bytes that are not UTF-8 too.
TEST(ReasonTexts, ControlCharactersInMessagesAreShownEscaped)
{
    const ScopedLocale c(QLocale::c());
    const struct {
        const char* name;
        std::string value;
        std::string shown;
    } cases[] = {
        { "a CR", "/in/a.jpg\r", "/in/a.jpg\\r" },
        { "a line feed and a tab", "a\nb\tc", "a\\nb\\tc" },
        { "an escape sequence", "x\x1b[31mred.jpg", "x\\x1b[31mred.jpg" },
        { "a NUL, a bell and DEL", std::string("a\0b\x07\x7f", 5), "a\\x00b\\x07\\x7f" },
        { "a C1 control in UTF-8",
            "a\xC2\x9B"
            "2J",
            "a\\u009b2J" },
        { "letters stay", "caf\xC3\xA9 \xC2\xA0 \xE2\x82\xAC",
            "caf\xC3\xA9 \xC2\xA0 \xE2\x82\xAC" },
        { "bytes that are not UTF-8 stay", "caf\xe9\xC2", "caf\xe9\xC2" },
        { "a backslash stays", "a\\r", "a\\r" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WithControlsShown(c.value), c.shown);
        // In a filled-in text, in a reason of the table, and in one that is not.
        EXPECT_EQ(FilledIn(QStringLiteral("%1: %2"), { c.value, "x" }), c.shown + ": x");
        EXPECT_EQ(ReasonBytes("cannot create " + c.value + ": Permission denied"),
            "cannot create " + c.shown + ": Permission denied");
        EXPECT_EQ(ReasonBytes("nobody's sentence about " + c.value),
            "nobody's sentence about " + c.shown);
    }
}

// A name that repeats a reason's fixed words over and over (a size named by the user, a path)
// is still matched in bounded time: as many places to try as repeats, to the power of the
// placeholders, would never end.
TEST(ReasonTexts, RepeatedWordsInNamesDoNotStallTheTable)
{
    std::string name;
    for (int i = 0; i < 400; ++i)
        name += "\" (of x) and \"";
    // Almost the sentence of two sizes writing one file: every way of cutting the names is tried
    // before it is known that none fits.
    const std::string reason = "the sizes \"" + name + "\" (of /in/a.jpg) and \"" + name
        + "\" (of /in/b.jpg) would write /out/" + name + ".jpg";
    EXPECT_EQ(ReasonText(reason).toStdString(), reason);
    EXPECT_EQ(ReasonText("cannot move " + name + " to the Trash: Permission denied").toStdString(),
        "cannot move " + name + " to the Trash: Permission denied");
}

// An undo's summary, its problems and its journal's failure, all translated; counts in the
// locale's digits.
TEST(ReasonTexts, UndoSummaries)
{
    const ScopedPseudoTranslation pseudo;
    ASSERT_TRUE(pseudo.loaded());
    const ScopedLocale german(QLocale(QLocale::German, QLocale::Germany));
    ScratchFolder folder;
    UndoSummary missing = UndoRun(folder.path() / "run.jsonl");
    ASSERT_FALSE(missing.error.empty());
    const QStringList failed = UndoTexts(missing);
    ASSERT_EQ(failed.size(), 1);
    EXPECT_TRUE(failed[0].startsWith(kPseudoOpen + "cannot open the journal "))
        << failed[0].toStdString();

    UndoSummary partly;
    partly.outputs = 1500;
    partly.removed = 1499;
    partly.replaced = 2;
    partly.problems = { { "/out/a.jpg", "changed since the run: left alone" } };
    const QStringList lines = UndoTexts(partly);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].toStdString(), "⟦/out/a.jpg: ⟦changed since the run: left alone⟧⟧");
    EXPECT_EQ(lines[1].toStdString(),
        "⟦outputs removed: 1.499 of 1.500, replaced files put back: 0 of 2; problems: 1⟧");

    UndoSummary again;
    again.alreadyUndone = true;
    again.undoneAt = "2026-12-17T08:40:00";
    EXPECT_EQ(UndoTexts(again).join("|").toStdString(),
        "⟦this run was already undone (2026-12-17T08:40:00); nothing was done⟧");
}

} // namespace
