// SPDX-License-Identifier: GPL-3.0-or-later
#include "Trash.h"

#include "FileHelpers.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <vector>

namespace {

void setReason(std::string* reason, const std::string& text)
{
    if (reason)
        *reason = text;
}

std::string errorText(int error)
{
    return std::strerror(error);
}

std::filesystem::path homeFolder()
{
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return home;
    std::vector<char> buffer(16384);
    passwd entry {};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found
        && found->pw_dir)
        return found->pw_dir;
    return {};
}

// A folder that is really one (not a link to one) and belongs to `uid`: only such a folder is
// trusted to keep the user's files, since anyone may create names on a shared volume.
bool isOwnFolder(const std::filesystem::path& folder, uid_t uid)
{
    struct stat info { };
    return ::lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == uid;
}

// Makes `folder` (mode 0700) unless it exists; then it must be the user's own folder.
bool makeOwnFolder(const std::filesystem::path& folder, uid_t uid)
{
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    return isOwnFolder(folder, uid);
}

// The home trash, with its files/ and info/ folders, made when missing. The folders above it are
// made as a program makes its data folder, private to the user. Being in the user's own data
// folder, it may be a link to a folder elsewhere.
bool makeHomeTrash(const std::filesystem::path& trash, uid_t uid, std::string* reason)
{
    std::filesystem::path existing;
    for (const auto& part : trash.parent_path()) {
        existing /= part;
        if (::mkdir(existing.c_str(), 0700) != 0 && errno != EEXIST) {
            setReason(reason,
                "cannot make the Trash folder " + existing.string() + ": " + errorText(errno));
            return false;
        }
    }
    for (const auto& folder : { trash, trash / "files", trash / "info" }) {
        struct stat info { };
        if ((::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
            || ::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != uid) {
            setReason(reason, "cannot make the Trash folder " + folder.string());
            return false;
        }
    }
    return true;
}

// The device of `path` (through links), or of the nearest folder above it that exists.
bool deviceOf(std::filesystem::path path, dev_t& device)
{
    for (;;) {
        struct stat info { };
        if (::stat(path.c_str(), &info) == 0) {
            device = info.st_dev;
            return true;
        }
        if (!path.has_relative_path())
            return false;
        path = path.parent_path();
    }
}

// The mount that holds `path` (not following a last link): its id where the kernel tells it
// (Linux 5.8 and later), else 0, and its device.
bool mountOf(const std::filesystem::path& path, uint64_t& mount, dev_t& device)
{
    struct statx info { };
    if (::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_MNT_ID, &info) != 0)
        return false;
    mount = (info.stx_mask & STATX_MNT_ID) ? info.stx_mnt_id : 0;
    device = ::makedev(info.stx_dev_major, info.stx_dev_minor);
    return true;
}

// The top folder of the volume that holds `folder` (absolute, resolved): the highest folder
// above it on the same mount. A folder mounted a second time (a bind mount) has the device of
// the file system it shows, so the mount's id tells where it begins.
std::filesystem::path volumeTop(std::filesystem::path folder)
{
    uint64_t mount = 0;
    dev_t device = 0;
    if (!mountOf(folder, mount, device))
        return folder;
    while (folder.has_relative_path()) {
        const std::filesystem::path parent = folder.parent_path();
        uint64_t parentMount = 0;
        dev_t parentDevice = 0;
        if (!mountOf(parent, parentMount, parentDevice) || parentDevice != device
            || parentMount != mount)
            break;
        folder = parent;
    }
    return folder;
}

// The trash of a volume: the administrator's shared $topdir/.Trash (a real folder with the
// sticky bit) with a folder of the user's own in it, else the user's $topdir/.Trash-$uid.
bool makeVolumeTrash(
    const std::filesystem::path& top, uid_t uid, std::filesystem::path& trash, std::string* reason)
{
    const std::string user = std::to_string(uid);
    const std::filesystem::path shared = top / ".Trash";
    struct stat info { };
    if (::lstat(shared.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && (info.st_mode & S_ISVTX)) {
        trash = shared / user;
        if (makeOwnFolder(trash, uid) && makeOwnFolder(trash / "files", uid)
            && makeOwnFolder(trash / "info", uid))
            return true;
    }
    trash = top / (".Trash-" + user);
    if (makeOwnFolder(trash, uid) && makeOwnFolder(trash / "files", uid)
        && makeOwnFolder(trash / "info", uid))
        return true;
    setReason(reason,
        "no Trash can be made on the volume at " + top.string() + " (it would be " + trash.string()
            + ")");
    return false;
}

// The beginning of a UTF-8 name that fits in `bytes`, cut between characters.
std::string cutName(const std::string& name, size_t bytes)
{
    if (name.size() <= bytes)
        return name;
    size_t end = bytes;
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80)
        --end;
    return name.substr(0, end);
}

// The name in the trash for the `number`th try: the file's own name, then "stem 2.ext"... Names
// are kept short enough that NAME.trashinfo is a valid file name.
std::string trashName(const std::string& name, int number)
{
    constexpr size_t kLongest = 255 - std::strlen(".trashinfo");
    std::string stem = name;
    std::string extension;
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0 && name.size() - dot <= 16) {
        stem = name.substr(0, dot);
        extension = name.substr(dot);
    }
    const std::string suffix = number > 1 ? " " + std::to_string(number) : std::string();
    return cutName(stem, kLongest - suffix.size() - extension.size()) + suffix + extension;
}

// Renames without ever replacing: 0, or the error. A file system that cannot refuse in the
// rename itself is asked first; the name was claimed by its information file, so only a stale
// file could be there.
int renameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    struct stat info { };
    if (::lstat(to.c_str(), &info) == 0)
        return EEXIST;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

// Links when asked and the file system can; otherwise renames. 0, or the error.
int placeInTrash(const std::filesystem::path& file, const std::filesystem::path& target,
    TrashWay way, bool& linked)
{
    linked = false;
    if (way == TrashWay::Link) {
        // Not following a link: a symbolic link is trashed itself, as it would be replaced.
        if (::linkat(AT_FDCWD, file.c_str(), AT_FDCWD, target.c_str(), 0) == 0) {
            linked = true;
            return 0;
        }
        // No hard links here (FAT and the like), none allowed for this file, or too many.
        if (errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP && errno != EMLINK
            && errno != ENOSYS)
            return errno;
    }
    return renameNoReplace(file, target);
}

bool isUnreserved(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'
        || c == '.' || c == '_' || c == '~';
}

} // namespace

std::string TrashDateNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    ::localtime_r(&now, &local);
    char text[32] = {};
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    return text;
}

TrashPlaces TrashPlaces::current()
{
    TrashPlaces places;
    places.uid = ::getuid();
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && data[0] == '/')
        places.homeTrash = std::filesystem::path(data) / "Trash";
    else
        places.homeTrash = homeFolder() / ".local/share/Trash";
    return places;
}

std::string EncodeTrashPath(const std::string& path)
{
    static const char* const kHex = "0123456789ABCDEF";
    std::string out;
    out.reserve(path.size());
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        if (isUnreserved(byte) || byte == '/') {
            out += c;
        } else {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        }
    }
    return out;
}

bool DecodeTrashPath(const std::string& encoded, std::string& path)
{
    const auto hex = [](char c) {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        return -1;
    };
    path.clear();
    for (size_t i = 0; i < encoded.size(); ++i) {
        if (encoded[i] != '%') {
            path += encoded[i];
            continue;
        }
        const int high = i + 1 < encoded.size() ? hex(encoded[i + 1]) : -1;
        const int low = i + 2 < encoded.size() ? hex(encoded[i + 2]) : -1;
        if (high < 0 || low < 0)
            return false;
        path += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return true;
}

bool ReadTrashInfo(const std::filesystem::path& info, TrashInfo& contents, std::string* reason)
{
    FILE* file = std::fopen(info.c_str(), "rbe");
    if (!file) {
        setReason(reason, "cannot read " + info.string() + ": " + errorText(errno));
        return false;
    }
    // An information file is a few lines; anything much bigger is not one.
    std::string text(65536, '\0');
    text.resize(std::fread(text.data(), 1, text.size(), file));
    std::fclose(file);
    contents = {};
    bool inGroup = false;
    bool hasPath = false;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line[0] == '[') {
            inGroup = line == "[Trash Info]";
            continue;
        }
        if (!inGroup)
            continue;
        if (line.rfind("Path=", 0) == 0 && !hasPath)
            hasPath = DecodeTrashPath(line.substr(5), contents.path);
        else if (line.rfind("DeletionDate=", 0) == 0)
            contents.deletionDate = line.substr(13);
    }
    if (!hasPath || contents.path.empty()) {
        setReason(reason, info.string() + " is not a Trash information file");
        return false;
    }
    return true;
}

namespace {

// Places `file` in `trash` under a name of its own, its information file first. 0 with `entry`
// filled, or the error with the reason.
int placeEntry(const std::filesystem::path& file, const std::filesystem::path& trash,
    const std::string& recorded, TrashWay way, const TrashPlaces& places, TrashEntry& entry,
    bool* linked, std::string* reason)
{
    const std::string body = "[Trash Info]\nPath=" + EncodeTrashPath(recorded)
        + "\nDeletionDate=" + TrashDateNow() + "\n";
    const std::string name = file.filename().string();
    for (int number = 1; number <= 10000; ++number) {
        const std::string candidate = trashName(name, number);
        const std::filesystem::path infoPath = trash / "info" / (candidate + ".trashinfo");
        const std::filesystem::path target = trash / "files" / candidate;
        // The information file claims the name: whoever creates it first owns it.
        const int fd
            = ::open(infoPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0) {
            const int error = errno;
            setReason(
                reason, "cannot write in the Trash " + trash.string() + ": " + errorText(error));
            return error;
        }
        const bool written = WriteAll(fd, body.data(), body.size()) && ::fsync(fd) == 0;
        const int writeError = errno;
        ::close(fd);
        if (!written) {
            ::unlink(infoPath.c_str());
            setReason(reason,
                "cannot write in the Trash " + trash.string() + ": " + errorText(writeError));
            return writeError;
        }
        bool wasLinked = way == TrashWay::Link;
        const int error = places.place ? places.place(file, target)
                                       : placeInTrash(file, target, way, wasLinked);
        if (error == 0) {
            entry.file = target;
            entry.info = infoPath;
            if (linked)
                *linked = wasLinked;
            return 0;
        }
        ::unlink(infoPath.c_str());
        // A file left in files/ without its information: the next name.
        if (error == EEXIST)
            continue;
        if (error == EXDEV)
            setReason(reason,
                "cannot move " + file.string() + " to the Trash: the Trash " + trash.string()
                    + " is on another volume");
        else
            setReason(
                reason, "cannot move " + file.string() + " to the Trash: " + errorText(error));
        return error;
    }
    setReason(reason,
        "cannot move " + file.string() + " to the Trash: no free name in " + trash.string());
    return EEXIST;
}

} // namespace

bool MoveToTrash(const std::filesystem::path& file, TrashEntry& entry, std::string* reason,
    TrashWay way, bool* linked, const TrashPlaces& places)
{
    entry = {};
    struct stat info { };
    if (::lstat(file.c_str(), &info) != 0) {
        setReason(reason, "cannot move " + file.string() + " to the Trash: " + errorText(errno));
        return false;
    }
    if (S_ISDIR(info.st_mode)) {
        setReason(reason, "a folder is in the way: " + file.string());
        return false;
    }
    // The original path as the trash records it: absolute, through the real folders.
    std::error_code ec;
    const std::filesystem::path folder
        = std::filesystem::canonical(std::filesystem::absolute(file, ec).parent_path(), ec);
    if (ec || file.filename().empty()) {
        setReason(reason, "cannot move " + file.string() + " to the Trash: " + ec.message());
        return false;
    }
    entry.original = folder / file.filename();

    // The trash of the file's volume: the home trash when the file is on its file system and a
    // rename reaches it from the file's mount.
    std::filesystem::path top = places.volumeTop;
    if (top.empty()) {
        dev_t homeDevice = 0;
        if (places.homeTrash.is_absolute() && deviceOf(places.homeTrash, homeDevice)
            && homeDevice == info.st_dev) {
            if (!makeHomeTrash(places.homeTrash, places.uid, reason))
                return false;
            const TrashEntry original = entry;
            const int error = placeEntry(file, places.homeTrash, entry.original.string(), way,
                places, entry, linked, reason);
            if (error != EXDEV)
                return error == 0;
            entry = original;
            top = places.mountTop.empty() ? volumeTop(folder) : places.mountTop;
        } else {
            top = volumeTop(folder);
        }
    }
    std::filesystem::path trash;
    if (!makeVolumeTrash(top, places.uid, trash, reason))
        return false;
    // A volume's trash records paths from its top, so that they hold wherever it is mounted.
    std::string recorded = entry.original.string();
    const std::filesystem::path relative = entry.original.lexically_relative(top);
    if (!relative.empty() && *relative.begin() != "..")
        recorded = relative.string();
    return placeEntry(file, trash, recorded, way, places, entry, linked, reason) == 0;
}

void DiscardTrashEntry(const TrashEntry& entry)
{
    ::unlink(entry.file.c_str());
    ::unlink(entry.info.c_str());
}

bool CheckTrashEntry(const TrashEntry& entry, std::string* reason)
{
    struct stat info { };
    TrashInfo contents;
    if (::lstat(entry.file.c_str(), &info) != 0 || !ReadTrashInfo(entry.info, contents, nullptr)) {
        setReason(reason, entry.original.string() + " is no longer in the Trash");
        return false;
    }
    // The trash's name may since have gone to another file.
    const std::string original = entry.original.string();
    const bool same = contents.path[0] == '/' ? contents.path == original
                                              : original.size() > contents.path.size()
            && original.compare(
                   original.size() - contents.path.size(), std::string::npos, contents.path)
                == 0
            && original[original.size() - contents.path.size() - 1] == '/';
    if (!same) {
        setReason(reason, original + " is no longer in the Trash");
        return false;
    }
    return true;
}

bool RestoreFromTrash(const TrashEntry& entry, std::string* reason)
{
    if (!CheckTrashEntry(entry, reason))
        return false;
    const int error = renameNoReplace(entry.file, entry.original);
    if (error != 0) {
        setReason(reason,
            "cannot put " + entry.original.string() + " back from the Trash: "
                + (error == EEXIST ? std::string("another file is there") : errorText(error)));
        return false;
    }
    ::unlink(entry.info.c_str());
    return true;
}
