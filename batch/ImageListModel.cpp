// SPDX-License-Identifier: GPL-3.0-or-later
#include "ImageListModel.h"

#include "FailureReason.h"
#include "ImageSource.h"
#include "NameOrder.h"
#include "WebPDecode.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <set>
#include <unistd.h>

namespace {

bool contains(const std::vector<std::string>& list, const std::string& value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

// Why a file that is not a folder cannot be taken: it cannot be looked at or opened. None when
// it can, or when it is gone (a link to nothing, a file removed meanwhile), which is no failure.
std::optional<std::string> unreadable(const std::filesystem::path& file)
{
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(file, ec);
    if (status.type() == std::filesystem::file_type::not_found)
        return std::nullopt;
    if (ec)
        return CouldNotBeRead(ec.value());
    if (status.type() != std::filesystem::file_type::regular)
        return std::nullopt;
    // Non-blocking, so that nothing can hold the walk.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return errno == ENOENT ? std::nullopt : std::optional(CouldNotBeRead(errno));
    ::close(fd);
    return std::nullopt;
}

// One file, named or found in a folder: an entry, a failure, or skipped.
void addItem(const std::filesystem::path& file,
    const std::optional<std::filesystem::path>& parentFolder, AddHost& host,
    const ImageProbe& probe, std::vector<ImageListEntry>& collected)
{
    if (const auto reason = unreadable(file)) {
        host.itemFailed(file, *reason);
    } else if (auto entry = MakeEntry(file, parentFolder, probe)) {
        collected.push_back(std::move(*entry));
        host.imageAdded();
    } else {
        host.itemSkipped(file);
    }
}

bool isHidden(const std::filesystem::path& item)
{
    const std::string name = item.filename().string();
    return !name.empty() && name[0] == '.';
}

// The items of one folder by their names, in NameCollator's order for the user's locale.
void sortByName(std::vector<std::filesystem::path>& items)
{
    const NameCollator collator;
    std::vector<std::pair<NameSortKey, std::filesystem::path>> keyed;
    keyed.reserve(items.size());
    for (auto& item : items)
        keyed.emplace_back(collator.key(item.filename().string()), std::move(item));
    std::sort(keyed.begin(), keyed.end(),
        [](const auto& a, const auto& b) { return a.first.compare(b.first) < 0; });
    items.clear();
    for (auto& [key, item] : keyed)
        items.push_back(std::move(item));
}

// One walk of the given folders, remembering every folder it has entered so that links cannot
// lead it in circles or through the same folder twice.
class FolderWalk {
public:
    FolderWalk(bool recursive, AddHost& host, const ImageProbe& probe,
        std::vector<ImageListEntry>& collected)
        : m_recursive(recursive)
        , m_host(host)
        , m_probe(probe)
        , m_collected(collected)
    {
    }

    // False once cancelled.
    bool walk(const std::filesystem::path& folder, const std::filesystem::path& root)
    {
        std::error_code ec;
        const std::filesystem::path canonical = std::filesystem::canonical(folder, ec);
        if (ec) {
            m_host.itemFailed(folder, CouldNotBeRead(ec.value()));
            return true;
        }
        if (!m_entered.insert(canonical).second)
            return true;
        std::vector<std::filesystem::path> items;
        std::filesystem::directory_iterator it(folder, ec);
        for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
            if (!isHidden(it->path()))
                items.push_back(it->path());
        }
        // What could be listed before the error is still added.
        if (ec)
            m_host.itemFailed(folder, CouldNotBeRead(ec.value()));
        // Directory order is whatever the file system gives; sort as people read names, for a
        // repeatable walk.
        sortByName(items);
        for (const auto& item : items) {
            if (m_host.isCancelled())
                return false;
            m_host.itemFound();
            const std::filesystem::file_status status = std::filesystem::status(item, ec);
            if (status.type() == std::filesystem::file_type::directory) {
                if (m_recursive && !walk(item, root))
                    return false;
                continue;
            }
            addItem(item, root, m_host, m_probe, m_collected);
        }
        return true;
    }

private:
    bool m_recursive;
    AddHost& m_host;
    const ImageProbe& m_probe;
    std::vector<ImageListEntry>& m_collected;
    std::set<std::filesystem::path> m_entered;
};

} // namespace

bool ProbeInProcess(const std::filesystem::path& file, ImageSourceInfo& info)
{
    return OpenImageSourceInfo(info, file);
}

const std::vector<std::string>& ImageTypes()
{
    static const std::vector<std::string> types = {
        "jpg",
        "JPG",
        "jpeg",
        "JPEG",
        "jpe",
        "JPE",
        "tif",
        "TIF",
        "tiff",
        "TIFF",
        "png",
        "PNG",
        "gif",
        "GIF",
        "jp2",
        "JP2",
        "j2k",
        "J2K",
        "bmp",
        "BMP",
        "psd",
        "PSD",
        "exr",
        "EXR",
        "tga",
        "TGA",
        "icns",
        "ICNS",
        "webp",
        "WEBP",
        "heic",
        "HEIC",
        "heif",
        "HEIF",
        "avif",
        "AVIF",
        "dng",
        "DNG",
        "cr2",
        "CR2",
        "cr3",
        "CR3",
        "nef",
        "NEF",
        "arw",
        "ARW",
        "orf",
        "ORF",
        "raf",
        "RAF",
        "rw2",
        "RW2",
        "pef",
        "PEF",
    };
    return types;
}

const std::vector<std::string>& NonImageTypes()
{
    static const std::vector<std::string> types = { "'PDF '", "PDF", "pdf", "'PICT'", "PIC", "pic",
        "PCT", "pct", "PICT", "pict", "'EPSF'", "PS", "ps", "EPSI", "epsi", "EPSF", "epsf", "EPI",
        "epi", "EPS", "eps", "txt", "doc", "docx", "ppt", "pptx", "text" };
    return types;
}

bool IsSupportedImageFile(const std::filesystem::path& file, const ImageProbe& probe)
{
    std::error_code ec;
    const uintmax_t size = std::filesystem::file_size(file, ec);
    if (ec || size == 0)
        return false;
    // Files here have no legacy type codes; the extension decides, then the probe.
    std::string extension = file.extension().string();
    if (!extension.empty())
        extension.erase(0, 1);
    if (contains(ImageTypes(), extension))
        return true;
    if (contains(NonImageTypes(), extension))
        return false;
    ImageSourceInfo info;
    return probe(file, info);
}

std::optional<ImageListEntry> MakeEntry(const std::filesystem::path& file,
    const std::optional<std::filesystem::path>& parentFolder, const ImageProbe& probe)
{
    if (!IsSupportedImageFile(file, probe))
        return std::nullopt;
    ImageSourceInfo info;
    if (probe(file, info))
        return MakeImageListEntry(file, parentFolder, info);
    if (file.extension() != ".webp")
        return std::nullopt;
    // The probe could not read it, libwebp may: its size. A file whose header libwebp does not
    // take either (text that only says "WEBP" where a WebP file does) is not an image.
    int width = 0;
    int height = 0;
    if (!ProbeWebPSize(file, &width, &height) || width <= 0 || height <= 0)
        return std::nullopt;
    ImageListEntry entry;
    entry.imageURL = file;
    entry.parentFolderName = parentFolder;
    entry.width = static_cast<float>(width);
    entry.height = static_cast<float>(height);
    entry.resolution = 72.0f;
    return entry;
}

std::vector<ImageListEntry> CollectEntries(const std::vector<std::filesystem::path>& urls,
    bool recursive, const std::optional<ListSortDescriptor>& sort, bool& sortedByWidthFlag,
    AddHost& host, const ImageProbe& probe)
{
    std::vector<ImageListEntry> collected;
    host.beginAdding(static_cast<int64_t>(urls.size()));
    bool cancelled = false;
    for (const auto& url : urls) {
        // Each given folder is one walk; giving a folder twice adds its images twice, as giving
        // a file twice does.
        FolderWalk folders(recursive, host, probe, collected);
        if (host.isCancelled()) {
            cancelled = true;
            break;
        }
        std::error_code ec;
        if (std::filesystem::is_directory(url, ec)) {
            if (!folders.walk(url, url)) {
                cancelled = true;
                break;
            }
        } else {
            addItem(url, std::nullopt, host, probe, collected);
        }
    }
    if (!cancelled && !collected.empty() && sort) {
        if (sort->key == ListSortDescriptor::Key::Name)
            SortEntriesByName(collected, sort->ascending);
        else if (sort->key == ListSortDescriptor::Key::Size)
            SortEntriesBySize(
                collected, SizeKeyForSort(sortedByWidthFlag, sort->ascending), sort->ascending);
    }
    host.endAdding();
    return collected;
}

int64_t InsertEntries(
    std::vector<ImageListEntry>& list, std::vector<ImageListEntry> batch, int64_t index)
{
    const int64_t size = static_cast<int64_t>(list.size());
    const int64_t at = std::clamp<int64_t>(index, 0, size);
    const int64_t count = static_cast<int64_t>(batch.size());
    list.insert(list.begin() + at, std::make_move_iterator(batch.begin()),
        std::make_move_iterator(batch.end()));
    return at + count;
}
