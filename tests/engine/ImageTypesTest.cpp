// SPDX-License-Identifier: GPL-3.0-or-later
#include "ImageTypes.h"

#include "ImageConversion.h"

#include <gtest/gtest.h>
#include <optional>

namespace {

// Each name goes through both functions. Detection gives kImageTypeSameAsSource for every unlisted
// extension here, and resolution turns that into JPEG, so a CR2, HEIC or extension-less source is
// written as JPEG.
TEST(ImageTypes, DetectionFromTheNameExtension)
{
    // detected is what ImageTypeForSourceURL reports; resolved is the type that ResolvedOutputType
    // writes.
    struct Case {
        const char* file;
        int32_t detected;
        int32_t resolved;
    };
    // The extension is matched without regard to case (JPG, TIFF, JXL) and only in the last path
    // component, so "dir.png/file" has none and falls back to JPEG.
    const Case cases[] = {
        { "photo.JPG", kImageTypeJPEG, kImageTypeJPEG },
        { "scan.tif", kImageTypeTIFF, kImageTypeTIFF },
        { "scan.TIFF", kImageTypeTIFF, kImageTypeTIFF },
        { "a.png", kImageTypePNG, kImageTypePNG },
        { "a.gif", kImageTypeGIF, kImageTypeGIF },
        { "a.jp2", kImageTypeJPEG2000, kImageTypeJPEG2000 },
        { "a.j2k", kImageTypeJPEG2000, kImageTypeJPEG2000 },
        { "a.bmp", kImageTypeBMP, kImageTypeBMP },
        { "a.psd", kImageTypePhotoshop, kImageTypePhotoshop },
        { "a.exr", kImageTypeOpenEXR, kImageTypeOpenEXR },
        { "a.tga", kImageTypeTarga, kImageTypeTarga },
        { "a.icns", kImageTypeICNS, kImageTypeICNS },
        { "a.webp", kImageTypeWebP, kImageTypeWebP },
        { "photo.cr2", kImageTypeSameAsSource, kImageTypeJPEG },
        { "photo.heic", kImageTypeSameAsSource, kImageTypeJPEG },
        // Written when chosen, but a source of its own is written as JPEG, as it always was.
        { "photo.avif", kImageTypeSameAsSource, kImageTypeJPEG },
        { "photo.JXL", kImageTypeSameAsSource, kImageTypeJPEG },
        { "x.dng", kImageTypeSameAsSource, kImageTypeJPEG },
        { "noextension", kImageTypeSameAsSource, kImageTypeJPEG },
        { "weird.xyz", kImageTypeSameAsSource, kImageTypeJPEG },
        { "dir.png/file", kImageTypeSameAsSource, kImageTypeJPEG },
    };
    for (const auto& c : cases) {
        // SCOPED_TRACE labels each failure with its file name, since all the cases share one test.
        SCOPED_TRACE(c.file);
        EXPECT_EQ(ImageTypeForSourceURL(c.file), c.detected);
        EXPECT_EQ(ResolvedOutputType(c.file), c.resolved);
    }
}

TEST(ImageTypes, IdentifiersOfTheTypeCodes)
{
    // kImageTypeSameAsSource and the code 8 both give the JPEG identifier, as JPEG is the fallback
    // output. TypeIdentifierForPath reads the extension, so a raw file keeps its own identifier.
    EXPECT_EQ(TypeIdentifierForImageType(kImageTypeSameAsSource), "public.jpeg");
    EXPECT_EQ(TypeIdentifierForImageType(kImageTypePhotoshop), "com.adobe.photoshop-image");
    EXPECT_EQ(TypeIdentifierForImageType(kImageTypeTarga), "com.truevision.tga-image");
    EXPECT_EQ(TypeIdentifierForImageType(kImageTypeWebP), "org.webmproject.webp");
    EXPECT_EQ(TypeIdentifierForImageType(8), "public.jpeg");
    EXPECT_EQ(TypeIdentifierForPath("x.CR2"), "com.canon.cr2-raw-image");
    EXPECT_EQ(ExtensionForImageType(kImageTypeSameAsSource), "jpg");
    EXPECT_EQ(ExtensionForImageType(kImageTypeTIFF), "tif");
}

// Matching ignores case ("JPG") but not surrounding spaces ("jpeg "). Aliases map to one canonical
// name that is written back ("tif" becomes "tiff"), and GIF has no name here.
TEST(ImageTypes, ChoosableFormatsByName)
{
    struct Case {
        const char* name;
        std::optional<int32_t> type;
        const char* canonical; // the name written back
        const char* extension;
        // Whether the format takes a quality setting; "keep", PNG and TIFF do not.
        bool quality;
    };
    const Case cases[] = {
        { "keep", kImageTypeSameAsSource, "keep", "jpg", false },
        { "jpeg", kImageTypeJPEG, "jpeg", "jpg", true },
        { "JPG", kImageTypeJPEG, "jpeg", "jpg", true },
        { "png", kImageTypePNG, "png", "png", false },
        { "webp", kImageTypeWebP, "webp", "webp", true },
        { "avif", kImageTypeAVIF, "avif", "avif", true },
        { "jxl", kImageTypeJPEGXL, "jxl", "jxl", true },
        { "tiff", kImageTypeTIFF, "tiff", "tif", false },
        { "tif", kImageTypeTIFF, "tiff", "tif", false },
        { "gif", std::nullopt, "", "", false },
        { "", std::nullopt, "", "", false },
        { "jpeg ", std::nullopt, "", "", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OutputTypeForFormatName(c.name), c.type);
        // A name that gives no type has nothing further to check.
        if (!c.type)
            continue;
        EXPECT_EQ(OutputFormatName(*c.type), c.canonical);
        EXPECT_EQ(ExtensionForImageType(*c.type), c.extension);
        EXPECT_EQ(ImageTypeHasQuality(*c.type), c.quality);
        // "keep" parses, but it is not choosable as an output type of its own.
        EXPECT_EQ(IsChoosableOutputType(*c.type), *c.type != kImageTypeSameAsSource);
    }
    // Codes that are not in the menu are neither choosable nor named.
    for (const int32_t type : { int32_t(kImageTypeGIF), int32_t(kImageTypeBMP), 8, -1, 99 }) {
        // OutputFormatName falls back to "keep" for any code it cannot name, including negative
        // and large ones.
        EXPECT_FALSE(IsChoosableOutputType(type)) << type;
        EXPECT_EQ(OutputFormatName(type), "keep") << type;
    }
    EXPECT_EQ(TypeIdentifierForImageType(kImageTypeAVIF), "public.avif");
    EXPECT_EQ(TypeIdentifierForImageType(kImageTypeJPEGXL), "public.jpeg-xl");
}

} // namespace
