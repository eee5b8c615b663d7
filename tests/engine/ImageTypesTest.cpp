// SPDX-License-Identifier: GPL-3.0-or-later
#include "ImageTypes.h"

#include "ImageConversion.h"

#include <gtest/gtest.h>

namespace {

TEST(ImageTypes, DetectionFromTheNameExtension)
{
    struct Case {
        const char* file;
        int32_t detected;
        int32_t resolved;
    };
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
        { "x.dng", kImageTypeSameAsSource, kImageTypeJPEG },
        { "noextension", kImageTypeSameAsSource, kImageTypeJPEG },
        { "weird.xyz", kImageTypeSameAsSource, kImageTypeJPEG },
        { "dir.png/file", kImageTypeSameAsSource, kImageTypeJPEG },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(ImageTypeForSourceURL(c.file), c.detected);
        EXPECT_EQ(ResolvedOutputType(c.file), c.resolved);
    }
}

TEST(ImageTypes, IdentifiersOfTheTypeCodes)
{
    EXPECT_EQ(TypeIdentifierForImageType(kImageTypeSameAsSource), "public.jpeg");
    EXPECT_EQ(TypeIdentifierForImageType(kImageTypePhotoshop), "com.adobe.photoshop-image");
    EXPECT_EQ(TypeIdentifierForImageType(kImageTypeTarga), "com.truevision.tga-image");
    EXPECT_EQ(TypeIdentifierForImageType(kImageTypeWebP), "org.webmproject.webp");
    EXPECT_EQ(TypeIdentifierForImageType(8), "public.jpeg");
    EXPECT_EQ(TypeIdentifierForPath("x.CR2"), "com.canon.cr2-raw-image");
    EXPECT_EQ(ExtensionForImageType(kImageTypeSameAsSource), "jpg");
    EXPECT_EQ(ExtensionForImageType(kImageTypeTIFF), "tif");
}

} // namespace
