// SPDX-License-Identifier: GPL-3.0-or-later
// The list's thumbnails: the shared cache as workers read and write it, and the loader's order,
// dropping and memory bound.

#include "Thumbnail.h"

#include "ImageSource.h"
#include "TestSupport.h"
#include "ThumbnailLoader.h"
#include "WorkerPool.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <QUrl>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sys/stat.h>
#include <utime.h>
#include <vips/vips8>
#include <zlib.h>

namespace {

QCoreApplication& application()
{
    static int argc = 1;
    static char name[] = "batch_tests";
    static char* argv[] = { name, nullptr };
    static QCoreApplication app(argc, argv);
    return app;
}

std::string readAll(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeAll(const std::filesystem::path& file, const std::string& bytes)
{
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

int64_t mtimeOf(const std::filesystem::path& file)
{
    struct stat st { };
    ::stat(file.c_str(), &st);
    return st.st_mtime;
}

void setMtime(const std::filesystem::path& file, int64_t seconds)
{
    const struct utimbuf times {
        static_cast<time_t>(seconds), static_cast<time_t>(seconds)
    };
    ::utime(file.c_str(), &times);
}

// A photo whose left half is red and right half blue, `width` × `height`, saved as `file`.
void writePhoto(const std::filesystem::path& file, int width, int height)
{
    const vips::VImage left = vips::VImage::black(width / 2, height).new_from_image({ 255, 0, 0 });
    const vips::VImage right
        = vips::VImage::black(width - width / 2, height).new_from_image({ 0, 0, 255 });
    left.join(right, VIPS_DIRECTION_HORIZONTAL)
        .cast(VIPS_FORMAT_UCHAR)
        .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB))
        .write_to_file(file.c_str());
}

// A PNG text value of a cached thumbnail, as libvips exposes it; empty when absent.
std::string pngText(const std::filesystem::path& png, const std::string& key)
{
    const vips::VImage image = vips::VImage::new_from_file(png.c_str());
    std::string value;
    gchar** fields = vips_image_get_fields(image.get_image());
    for (gchar** field = fields; *field; ++field) {
        const std::string name = *field;
        if (name.rfind("png-comment-", 0) == 0 && name.size() > key.size()
            && name.compare(name.size() - key.size() - 1, std::string::npos, "-" + key) == 0)
            value = image.get_string(*field);
    }
    g_strfreev(fields);
    return value;
}

// A PNG with the given text, as another program would store it.
void writeCachedPng(const std::filesystem::path& png, const std::string& uri, int64_t mtime,
    int width = 8, int height = 8)
{
    std::filesystem::create_directories(png.parent_path());
    vips::VImage image
        = vips::VImage::black(width, height)
              .new_from_image({ 0, 255, 0 })
              .cast(VIPS_FORMAT_UCHAR)
              .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
    image.set("png-comment-0-Thumb::URI", uri.c_str());
    image.set("png-comment-1-Thumb::MTime", std::to_string(mtime).c_str());
    image.pngsave(png.c_str());
}

// A PNG whose header claims `width` × `height`, with a valid checksum.
void claimSize(const std::filesystem::path& png, uint32_t width, uint32_t height)
{
    std::string bytes = readAll(png);
    ASSERT_EQ(bytes.compare(12, 4, "IHDR"), 0);
    for (int i = 0; i < 4; ++i) {
        bytes[size_t(16 + i)] = char(width >> (24 - 8 * i));
        bytes[size_t(20 + i)] = char(height >> (24 - 8 * i));
    }
    const uint32_t crc
        = static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(bytes.data() + 12), 17));
    for (int i = 0; i < 4; ++i)
        bytes[size_t(29 + i)] = char(crc >> (24 - 8 * i));
    writeAll(png, bytes);
}

struct PngChunk {
    std::string type;
    std::string data;
};

// The chunks of a PNG file, in order; empty, with a failure, when it is not a well-formed PNG:
// the signature, every chunk whole with a matching CRC, IHDR first and IEND last.
std::vector<PngChunk> pngChunks(const std::filesystem::path& png)
{
    const std::string bytes = readAll(png);
    const auto number = [&bytes](size_t at) {
        return uint32_t(uint8_t(bytes[at])) << 24 | uint32_t(uint8_t(bytes[at + 1])) << 16
            | uint32_t(uint8_t(bytes[at + 2])) << 8 | uint32_t(uint8_t(bytes[at + 3]));
    };
    std::vector<PngChunk> chunks;
    if (bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) {
        ADD_FAILURE() << png << ": no PNG signature";
        return {};
    }
    size_t at = 8;
    while (at < bytes.size()) {
        if (bytes.size() - at < 12 || number(at) > bytes.size() - at - 12) {
            ADD_FAILURE() << png << ": a chunk runs past the end at " << at;
            return {};
        }
        const uint32_t length = number(at);
        const auto* typeAndData = reinterpret_cast<const Bytef*>(bytes.data() + at + 4);
        if (uint32_t(crc32(0, typeAndData, 4 + length)) != number(at + 8 + length)) {
            ADD_FAILURE() << png << ": bad CRC of " << bytes.substr(at + 4, 4);
            return {};
        }
        chunks.push_back({ bytes.substr(at + 4, 4), bytes.substr(at + 8, length) });
        at += 12 + length;
    }
    if (chunks.empty() || chunks.front().type != "IHDR" || chunks.back().type != "IEND") {
        ADD_FAILURE() << png << ": not IHDR first and IEND last";
        return {};
    }
    return chunks;
}

// A PNG of the shared cache as other programs read it: well formed, with the URI and time of
// the file, and nothing of the source's metadata. The only text is the cache's own.
void expectCachePng(const std::filesystem::path& png, const std::string& uri, int64_t mtime)
{
    SCOPED_TRACE(png.string());
    const std::vector<PngChunk> chunks = pngChunks(png);
    ASSERT_FALSE(chunks.empty());
    std::map<std::string, std::string> text;
    for (const PngChunk& chunk : chunks) {
        SCOPED_TRACE(chunk.type);
        EXPECT_TRUE(chunk.type != "eXIf" && chunk.type != "iCCP" && chunk.type != "iTXt"
            && chunk.type != "zTXt" && chunk.type != "tIME");
        if (chunk.type != "tEXt")
            continue;
        const size_t nul = chunk.data.find('\0');
        ASSERT_NE(nul, std::string::npos);
        const std::string key = chunk.data.substr(0, nul);
        EXPECT_EQ(text.count(key), 0u) << "twice: " << key;
        text[key] = chunk.data.substr(nul + 1);
    }
    EXPECT_EQ(text["Thumb::URI"], uri);
    EXPECT_EQ(text["Thumb::MTime"], std::to_string(mtime));
    for (const auto& [key, value] : text) {
        EXPECT_TRUE(key.rfind("Thumb::", 0) == 0 || key == "Software") << key;
    }
}

// Every test gets its own cache: $XDG_CACHE_HOME points into a scratch folder for the workers
// this test starts.
class ThumbnailCache : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(EngineInitialize());
        m_oldCache = std::getenv("XDG_CACHE_HOME") ? std::getenv("XDG_CACHE_HOME") : "";
        ::setenv("XDG_CACHE_HOME", (m_folder / "cache").c_str(), 1);
        std::filesystem::create_directories(m_folder / "photos");
    }
    void TearDown() override
    {
        m_pool.reset();
        if (m_oldCache.empty())
            ::unsetenv("XDG_CACHE_HOME");
        else
            ::setenv("XDG_CACHE_HOME", m_oldCache.c_str(), 1);
    }

    WorkerPool& pool()
    {
        if (!m_pool)
            m_pool = std::make_unique<WorkerPool>(
                1, std::chrono::seconds(60), KESTRANE_WORKER_PROGRAM);
        return *m_pool;
    }
    std::filesystem::path photo(const std::string& name) const
    {
        return m_folder / "photos" / name;
    }
    std::filesystem::path cacheRoot() const { return m_folder / "cache" / "thumbnails"; }
    std::filesystem::path normalPng(const std::filesystem::path& file) const
    {
        return cacheRoot() / "normal" / ThumbnailCacheName(ThumbnailFileUri(file));
    }

    bool thumbnail(const std::filesystem::path& file, ListThumbnail& out, std::string& reason)
    {
        return pool().thumbnail(file, 40, true, out, &reason);
    }

    ScratchFolder m_folder;
    std::string m_oldCache;
    std::unique_ptr<WorkerPool> m_pool;
};

TEST(ThumbnailNames, UriAndCacheNameAreTheDesktopsOwn)
{
    const char* paths[] = {
        "/photos/a b/ä#1?.jpg",
        "/x/%20/[raw]/semi;colon=+&'()!$*,~@:.png",
        "/tab\tand\"quote<>\\^`{|}.tif",
    };
    for (const char* path : paths) {
        SCOPED_TRACE(path);
        EXPECT_EQ(ThumbnailFileUri(path),
            QUrl::fromLocalFile(QString::fromUtf8(path)).toEncoded().toStdString());
    }
    // The MD5 of the URI, as every program of the desktop names the file.
    EXPECT_EQ(ThumbnailCacheName("file:///home/jens/photos/me.png"),
        "c6ee772d9e49320e97ec29a7eb5b1697.png");
}

TEST_F(ThumbnailCache, MadeOnceStoredForTheDesktopThenReadFromTheCache)
{
    const auto file = photo("wide photo.png");
    writePhoto(file, 400, 200);
    ListThumbnail first;
    std::string reason;
    ASSERT_TRUE(thumbnail(file, first, reason)) << reason;
    EXPECT_EQ(first.origin, ThumbnailOrigin::Made);
    EXPECT_EQ(first.width, 40);
    EXPECT_EQ(first.height, 20);
    ASSERT_EQ(first.rgba.size(), size_t(40 * 20 * 4));
    // Left red, right blue, opaque.
    EXPECT_GT(first.rgba[size_t(10 * 40 + 2) * 4], 200);
    EXPECT_GT(first.rgba[size_t(10 * 40 + 37) * 4 + 2], 200);
    EXPECT_EQ(first.rgba[size_t(10 * 40 + 37) * 4 + 3], 255);

    const auto png = normalPng(file);
    ASSERT_TRUE(std::filesystem::is_regular_file(png));
    EXPECT_EQ(pngText(png, "Thumb::URI"), ThumbnailFileUri(file));
    EXPECT_EQ(pngText(png, "Thumb::MTime"), std::to_string(mtimeOf(file)));
    EXPECT_EQ(pngText(png, "Thumb::Size"), std::to_string(std::filesystem::file_size(file)));
    EXPECT_EQ(pngText(png, "Thumb::Mimetype"), "image/png");
    EXPECT_EQ(vips::VImage::new_from_file(png.c_str()).width(), 128);
    struct stat st { };
    ASSERT_EQ(::stat(png.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(png.parent_path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(png.parent_path()), {}), 1);

    // The source is now garbage with the same time: a valid cached thumbnail is all the worker
    // reads.
    const int64_t time = mtimeOf(file);
    writeAll(file, std::string(5000, 'x'));
    setMtime(file, time);
    ListThumbnail second;
    ASSERT_TRUE(thumbnail(file, second, reason)) << reason;
    EXPECT_EQ(second.origin, ThumbnailOrigin::Cache);
    EXPECT_EQ(second.rgba, first.rgba);
}

// A cached PNG that does not show this version of the file, or is no usable PNG, is replaced by
// one made from the source, without harm.
TEST_F(ThumbnailCache, StaleOrHostileCachedThumbnailIsReplaced)
{
    enum class Fault { OlderTime, OtherUri, Truncated, HugeHeader, NotPng };
    const std::pair<Fault, const char*> cases[] = {
        { Fault::OlderTime, "older time" },
        { Fault::OtherUri, "other file's URI" },
        { Fault::Truncated, "truncated" },
        { Fault::HugeHeader, "header claims 100000 x 100000" },
        { Fault::NotPng, "not a PNG" },
    };
    int n = 0;
    for (const auto& [fault, name] : cases) {
        SCOPED_TRACE(name);
        const auto file = photo("p" + std::to_string(n++) + ".jpg");
        writePhoto(file, 300, 300);
        const auto png = normalPng(file);
        const std::string uri = ThumbnailFileUri(file);
        const int64_t time = mtimeOf(file);
        switch (fault) {
        case Fault::OlderTime:
            writeCachedPng(png, uri, time - 100);
            break;
        case Fault::OtherUri:
            writeCachedPng(png, uri + "x", time);
            break;
        case Fault::Truncated: {
            writeCachedPng(png, uri, time, 128, 128);
            const std::string bytes = readAll(png);
            writeAll(png, bytes.substr(0, bytes.size() - 60));
            break;
        }
        case Fault::HugeHeader:
            writeCachedPng(png, uri, time);
            claimSize(png, 100000, 100000);
            break;
        case Fault::NotPng:
            std::filesystem::create_directories(png.parent_path());
            writeAll(png, "Thumb::URI " + uri);
            break;
        }
        ListThumbnail out;
        std::string reason;
        ASSERT_TRUE(thumbnail(file, out, reason)) << reason;
        EXPECT_EQ(out.origin, ThumbnailOrigin::Made);
        // Red on the left, as the source: not the cached green.
        EXPECT_GT(out.rgba[size_t(20 * out.width + 2) * 4], 200);
        EXPECT_EQ(pngText(png, "Thumb::URI"), uri);
        EXPECT_EQ(pngText(png, "Thumb::MTime"), std::to_string(time));
        EXPECT_EQ(vips::VImage::new_from_file(png.c_str()).width(), 128);
    }
}

TEST_F(ThumbnailCache, FailuresAreRecordedAndNotRetried)
{
    // Ours: a file that no decoder reads is recorded in fail/, with its URI and time.
    const auto broken = photo("broken.jpg");
    writeAll(broken, "\xff\xd8\xff garbage");
    ListThumbnail out;
    std::string reason;
    EXPECT_FALSE(thumbnail(broken, out, reason));
    EXPECT_FALSE(reason.empty());
    const auto name = ThumbnailCacheName(ThumbnailFileUri(broken));
    const auto record = cacheRoot() / "fail" / "kestrane-0.1.0" / name;
    ASSERT_TRUE(std::filesystem::is_regular_file(record));
    EXPECT_EQ(pngText(record, "Thumb::URI"), ThumbnailFileUri(broken));
    EXPECT_EQ(pngText(record, "Thumb::MTime"), std::to_string(mtimeOf(broken)));
    EXPECT_FALSE(std::filesystem::exists(normalPng(broken)));

    // The same version of the file is not tried again, even once it would decode...
    const int64_t time = mtimeOf(broken);
    writePhoto(photo("good.png"), 64, 64);
    std::filesystem::copy_file(
        photo("good.png"), broken, std::filesystem::copy_options::overwrite_existing);
    setMtime(broken, time);
    EXPECT_FALSE(thumbnail(broken, out, reason));
    EXPECT_NE(reason.find("kestrane-0.1.0"), std::string::npos) << reason;
    // ...while a new version is.
    setMtime(broken, time + 10);
    EXPECT_TRUE(thumbnail(broken, out, reason)) << reason;

    // Another program's record counts too.
    const auto good = photo("good.png");
    writeCachedPng(
        cacheRoot() / "fail" / "other-factory" / ThumbnailCacheName(ThumbnailFileUri(good)),
        ThumbnailFileUri(good), mtimeOf(good), 1, 1);
    EXPECT_FALSE(thumbnail(good, out, reason));
    EXPECT_NE(reason.find("other-factory"), std::string::npos) << reason;
    EXPECT_FALSE(std::filesystem::exists(normalPng(good)));
}

// Whatever metadata the source has (EXIF in each format's own way, XMP, IPTC, an ICC profile),
// the cached PNG holds only the pixels and the cache's text; the failure records too.
TEST_F(ThumbnailCache, CachedPngsAreWellFormedAndCarryNothingOfTheSource)
{
    const char* const sources[] = {
        "metadata/jpeg-exif-gps-iptc-xmp.jpg",
        "metadata/jpeg-two-exif-segments.jpg",
        "metadata/png-exif-gps.png",
        "metadata/png-itxt-xmp.png",
        "metadata/tiff-gps.tif",
        "metadata/tiff-iptc-icc-xmp.tif",
        "metadata/webp-exif-icc-xmp.webp",
        "metadata/heic-exif-xmp.heic",
        "formats/jpeg/rgb-sample-a98-icc.jpg",
        "raw/bayer-14bit.dng",
    };
    for (const char* source : sources) {
        SCOPED_TRACE(source);
        const auto file = photo(std::filesystem::path(source).filename());
        std::filesystem::copy_file(testData(source), file);
        ListThumbnail out;
        std::string reason;
        ASSERT_TRUE(thumbnail(file, out, reason)) << reason;
        expectCachePng(normalPng(file), ThumbnailFileUri(file), mtimeOf(file));
    }

    // Without its profile the thumbnail is sRGB: a flat colour in Adobe RGB comes out as its
    // sRGB value, in the list and in the cache alike.
    const auto wide = photo("adobe-rgb.jpg");
    const vips::VImage profiled
        = vips::VImage::new_from_file(testData("formats/jpeg/rgb-sample-a98-icc.jpg").c_str());
    size_t profileSize = 0;
    const void* profile = profiled.get_blob(VIPS_META_ICC_NAME, &profileSize);
    vips::VImage flat
        = vips::VImage::black(64, 64)
              .new_from_image({ 60, 200, 90 })
              .cast(VIPS_FORMAT_UCHAR)
              .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
    vips_image_set_blob_copy(flat.get_image(), VIPS_META_ICC_NAME, profile, profileSize);
    flat.jpegsave(wide.c_str(), vips::VImage::option()->set("Q", 100));
    const std::vector<double> srgb
        = vips::VImage::new_from_file(wide.c_str())
              .icc_transform("srgb", vips::VImage::option()->set("embedded", true))
              .getpoint(32, 32);
    ListThumbnail colour;
    std::string why;
    ASSERT_TRUE(thumbnail(wide, colour, why)) << why;
    const std::vector<double> cached
        = vips::VImage::new_from_file(normalPng(wide).c_str()).getpoint(32, 32);
    for (int band = 0; band < 3; ++band) {
        SCOPED_TRACE(band);
        EXPECT_NEAR(colour.rgba[size_t(20 * colour.width + 20) * 4 + size_t(band)], srgb[band], 3);
        EXPECT_NEAR(cached[size_t(band)], srgb[size_t(band)], 3);
    }

    const auto broken = photo("broken.jpg");
    writeAll(broken, "\xff\xd8\xff garbage");
    ListThumbnail out;
    std::string reason;
    EXPECT_FALSE(thumbnail(broken, out, reason));
    expectCachePng(
        cacheRoot() / "fail" / "kestrane-0.1.0" / ThumbnailCacheName(ThumbnailFileUri(broken)),
        ThumbnailFileUri(broken), mtimeOf(broken));
}

TEST_F(ThumbnailCache, FilesInsideTheCacheAreNotThumbnailed)
{
    const auto file = photo("a.png");
    writePhoto(file, 64, 64);
    ListThumbnail out;
    std::string reason;
    ASSERT_TRUE(thumbnail(file, out, reason)) << reason;
    const auto png = normalPng(file);
    ASSERT_TRUE(std::filesystem::exists(png));
    // The cached PNG itself, also through a link from outside.
    std::filesystem::create_symlink(png, photo("link.png"));
    for (const auto& inside : { png, photo("link.png") }) {
        SCOPED_TRACE(inside.string());
        EXPECT_FALSE(thumbnail(inside, out, reason));
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(png.parent_path()), {}), 1);
    EXPECT_FALSE(std::filesystem::exists(cacheRoot() / "fail"));
}

TEST_F(ThumbnailCache, ThumbnailIsUpright)
{
    // 60 × 20 stored, orientation 6 (turn right): shown 20 wide, 60 high, red at the top.
    const auto file = photo("turned.jpg");
    vips::VImage image = vips::VImage::new_from_file([&] {
        writePhoto(photo("plain.png"), 60, 20);
        return photo("plain.png");
    }()
                                                         .c_str());
    image = image.copy();
    image.set(VIPS_META_ORIENTATION, 6);
    image.jpegsave(file.c_str());
    ListThumbnail out;
    std::string reason;
    ASSERT_TRUE(thumbnail(file, out, reason)) << reason;
    EXPECT_EQ(out.width, 13);
    EXPECT_EQ(out.height, 40);
    EXPECT_GT(out.rgba[size_t(2 * out.width + 6) * 4], 200); // top: red
    EXPECT_GT(out.rgba[size_t(37 * out.width + 6) * 4 + 2], 200); // bottom: blue
}

// The loader with a stand-in maker whose calls the test releases one at a time.
struct GatedMaker {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> started;
    int released = 0;

    ThumbnailLoader::Maker maker()
    {
        return [this](const std::filesystem::path& file, int side, ListThumbnail& out,
                   std::string& reason) {
            std::unique_lock lock(mutex);
            started.push_back(file.filename().string());
            const size_t mine = started.size();
            changed.notify_all();
            changed.wait(lock, [&] { return size_t(released) >= mine; });
            if (file.filename() == "bad") {
                reason = "bad";
                return false;
            }
            out.width = side;
            out.height = 1;
            out.rgba.assign(size_t(side) * 4, 0);
            return true;
        };
    }
    void waitForStarted(size_t count)
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return started.size() >= count; });
    }
    void releaseAll()
    {
        std::lock_guard lock(mutex);
        released = 1 << 20;
        changed.notify_all();
    }
};

void waitUntil(const std::function<bool()>& done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

TEST(ThumbnailLoaderTest, VisibleFilesFirstAndHiddenRequestsDropped)
{
    application();
    GatedMaker gate;
    ThumbnailLoader loader(4, 1, gate.maker());
    QStringList ready;
    QObject::connect(&loader, &ThumbnailLoader::thumbnailsReady,
        [&ready](const QStringList& files) { ready << files; });

    loader.request("/p/busy");
    gate.waitForStarted(1);
    for (const char* file : { "/p/a", "/p/b", "/p/c", "/p/bad", "/p/d" })
        loader.request(file);
    loader.request("/p/a"); // twice: queued once
    // The view scrolled: it shows d, bad and b, top to bottom.
    loader.setVisibleFiles({ "/p/d", "/p/bad", "/p/b", "/p/busy" });
    gate.releaseAll();
    waitUntil([&] { return ready.size() == 4; });
    {
        std::lock_guard lock(gate.mutex);
        EXPECT_EQ(gate.started, (std::vector<std::string> { "busy", "d", "bad", "b" }));
    }
    ASSERT_TRUE(loader.thumbnail("/p/d"));
    EXPECT_EQ(loader.thumbnail("/p/d")->rgba.size(), 16);
    EXPECT_FALSE(loader.thumbnail("/p/a"));
    EXPECT_FALSE(loader.thumbnail("/p/bad"));
    EXPECT_TRUE(loader.hasFailed("/p/bad"));

    // Dropped requests come back when their rows are painted again; failures do not.
    loader.request("/p/a");
    loader.request("/p/bad");
    waitUntil([&] { return ready.size() == 5; });
    std::lock_guard lock(gate.mutex);
    EXPECT_EQ(gate.started.back(), "a");
    EXPECT_EQ(gate.started.size(), 5u);
}

TEST(ThumbnailLoaderTest, KeepsTheMostRecentlyUsedWithinItsBudget)
{
    application();
    GatedMaker gate;
    gate.releaseAll();
    // Each thumbnail is 8 × 1 × 4 = 32 bytes; three fit.
    ThumbnailLoader loader(8, 2, gate.maker(), 100);
    int delivered = 0;
    QObject::connect(&loader, &ThumbnailLoader::thumbnailsReady,
        [&delivered](const QStringList& files) { delivered += int(files.size()); });
    for (const char* file : { "/1", "/2", "/3" })
        loader.request(file);
    waitUntil([&] { return delivered == 3; });
    // The two workers may finish in either order: the uses below make "/2" the least recently
    // used whatever that order was, and "/1" the most recently used.
    EXPECT_TRUE(loader.thumbnail("/3"));
    EXPECT_TRUE(loader.thumbnail("/1"));
    loader.request("/4");
    waitUntil([&] { return delivered == 4; });
    EXPECT_EQ(loader.cachedCount(), 3u);
    EXPECT_LE(loader.cachedBytes(), 100u);
    EXPECT_TRUE(loader.thumbnail("/1"));
    EXPECT_FALSE(loader.thumbnail("/2"));
    EXPECT_TRUE(loader.thumbnail("/4"));

    // A new display size forgets them all.
    loader.setDisplaySide(16);
    EXPECT_EQ(loader.cachedCount(), 0u);
    EXPECT_FALSE(loader.thumbnail("/4"));
}

} // namespace
