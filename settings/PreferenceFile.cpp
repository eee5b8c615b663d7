// SPDX-License-Identifier: GPL-3.0-or-later
#include "PreferenceFile.h"

#include "PrivateFolder.h"
#include "PropertyListLimits.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTimeZone>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <limits>
#include <locale.h>
#include <memory>
#include <plist/plist.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qint64 kMaxFileSize = 16 * 1024 * 1024;
// Deeper structures than this are not settings; refusing them keeps the conversion's recursion
// bounded whatever the file holds.
constexpr int kMaxDepth = 64;
// Property-list dates count seconds from 2001-01-01 UTC.
constexpr qint64 kReferenceDateOffset = 978307200;

// libplist reads numbers with the C library, which follows the process's locale (a Qt program
// takes it from the environment): under a locale with a decimal comma, <real>12.5</real> would
// be read as 12. Numbers are read and written the C way on this thread while one lives.
class ClassicNumbers {
public:
    ClassicNumbers()
        : m_classic(::newlocale(LC_NUMERIC_MASK, "C", ::duplocale(LC_GLOBAL_LOCALE)))
        , m_previous(m_classic ? ::uselocale(m_classic) : nullptr)
    {
    }
    ~ClassicNumbers()
    {
        if (m_classic) {
            ::uselocale(m_previous);
            ::freelocale(m_classic);
        }
    }
    ClassicNumbers(const ClassicNumbers&) = delete;
    ClassicNumbers& operator=(const ClassicNumbers&) = delete;

private:
    locale_t m_classic;
    locale_t m_previous;
};

struct PlistDeleter {
    void operator()(plist_t node) const { plist_free(node); }
};
using PlistPointer = std::unique_ptr<void, PlistDeleter>;

std::optional<QVariant> toVariant(plist_t node, int depth);

std::optional<QVariantMap> toMap(plist_t node, int depth)
{
    if (depth > kMaxDepth)
        return std::nullopt;
    QVariantMap map;
    plist_dict_iter iterator = nullptr;
    plist_dict_new_iter(node, &iterator);
    if (!iterator)
        return map;
    for (;;) {
        char* key = nullptr;
        plist_t value = nullptr;
        plist_dict_next_item(node, iterator, &key, &value);
        if (!key || !value) {
            std::free(key);
            break;
        }
        const QString name = QString::fromUtf8(key);
        std::free(key);
        if (auto converted = toVariant(value, depth + 1))
            map.insert(name, *converted);
    }
    std::free(iterator);
    return map;
}

std::optional<QVariant> toVariant(plist_t node, int depth)
{
    if (depth > kMaxDepth)
        return std::nullopt;
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t value = 0;
        plist_get_bool_val(node, &value);
        return QVariant(value != 0);
    }
    case PLIST_UINT: {
        // Integers are kept as 64-bit patterns; negative ones come back as such.
        uint64_t value = 0;
        plist_get_uint_val(node, &value);
        return QVariant(static_cast<qlonglong>(value));
    }
    case PLIST_REAL: {
        double value = 0;
        plist_get_real_val(node, &value);
        return QVariant(value);
    }
    case PLIST_STRING: {
        // Read through the pointer with its length: the copying getter asserts that the string
        // holds no NUL character.
        uint64_t length = 0;
        const char* value = plist_get_string_ptr(node, &length);
        if (!value || length > static_cast<uint64_t>(kMaxFileSize))
            return std::nullopt;
        return QVariant(QString::fromUtf8(value, static_cast<qsizetype>(length)));
    }
    case PLIST_DATA: {
        char* value = nullptr;
        uint64_t length = 0;
        plist_get_data_val(node, &value, &length);
        QByteArray data;
        if (value && length <= static_cast<uint64_t>(kMaxFileSize))
            data = QByteArray(value, static_cast<qsizetype>(length));
        std::free(value);
        return QVariant(data);
    }
    case PLIST_DATE: {
        int32_t seconds = 0;
        int32_t microseconds = 0;
        plist_get_date_val(node, &seconds, &microseconds);
        const qint64 milliseconds = (kReferenceDateOffset + seconds) * 1000 + microseconds / 1000;
        return QVariant(QDateTime::fromMSecsSinceEpoch(milliseconds, QTimeZone::utc()));
    }
    case PLIST_ARRAY: {
        QVariantList list;
        const uint32_t size = plist_array_get_size(node);
        for (uint32_t i = 0; i < size; ++i) {
            if (auto converted = toVariant(plist_array_get_item(node, i), depth + 1))
                list.append(*converted);
        }
        return QVariant(list);
    }
    case PLIST_DICT: {
        auto map = toMap(node, depth);
        if (!map)
            return std::nullopt;
        return QVariant(*map);
    }
    default:
        return std::nullopt;
    }
}

// `text` without what XML 1.0 cannot hold (control characters other than tab, line feed and
// carriage return; U+FFFE and U+FFFF; halves of surrogate pairs without their other half), as
// UTF-8. libplist writes strings as they are, and a file holding those would be damaged for
// every other reader.
QByteArray xmlText(const QString& text)
{
    QString kept;
    kept.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text.at(i).unicode();
        if (QChar::isHighSurrogate(unit)) {
            if (i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
                kept.append(text.at(i));
                kept.append(text.at(++i));
            }
            continue;
        }
        const bool allowed = unit == u'\t' || unit == u'\n' || unit == u'\r'
            || (unit >= 0x20 && !QChar::isLowSurrogate(unit) && unit != 0xfffe && unit != 0xffff);
        if (allowed)
            kept.append(text.at(i));
    }
    return kept.toUtf8();
}

plist_t toPlist(const QVariant& value, int depth)
{
    if (depth > kMaxDepth)
        return nullptr;
    switch (value.typeId()) {
    case QMetaType::Bool:
        return plist_new_bool(value.toBool() ? 1 : 0);
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
        return plist_new_uint(static_cast<uint64_t>(value.toLongLong()));
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return plist_new_uint(value.toULongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return plist_new_real(value.toDouble());
    case QMetaType::QString:
        return plist_new_string(xmlText(value.toString()).constData());
    case QMetaType::QByteArray: {
        const QByteArray data = value.toByteArray();
        return plist_new_data(data.constData(), static_cast<uint64_t>(data.size()));
    }
    case QMetaType::QDateTime: {
        const qint64 milliseconds = value.toDateTime().toMSecsSinceEpoch();
        const qint64 seconds = milliseconds / 1000 - kReferenceDateOffset;
        if (seconds < std::numeric_limits<int32_t>::min()
            || seconds > std::numeric_limits<int32_t>::max())
            return nullptr;
        return plist_new_date(
            static_cast<int32_t>(seconds), static_cast<int32_t>(milliseconds % 1000 * 1000));
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        plist_t array = plist_new_array();
        for (const QVariant& item : value.toList()) {
            if (plist_t node = toPlist(item, depth + 1))
                plist_array_append_item(array, node);
        }
        return array;
    }
    case QMetaType::QVariantMap: {
        plist_t dictionary = plist_new_dict();
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            if (plist_t node = toPlist(it.value(), depth + 1))
                plist_dict_set_item(dictionary, xmlText(it.key()).constData(), node);
        }
        return dictionary;
    }
    default:
        return nullptr;
    }
}

// XML property lists may be stored in UTF-16; the parser reads UTF-8.
QByteArray asUtf8(const QByteArray& bytes)
{
    const bool littleEndian
        = bytes.startsWith("\xff\xfe") || bytes.startsWith(QByteArray("<\0", 2));
    const bool bigEndian = bytes.startsWith("\xfe\xff") || bytes.startsWith(QByteArray("\0<", 2));
    if (!littleEndian && !bigEndian)
        return bytes.startsWith("\xef\xbb\xbf") ? bytes.mid(3) : bytes;
    QString text;
    const qsizetype units = bytes.size() / 2;
    text.reserve(units);
    for (qsizetype i = 0; i < units; ++i) {
        const auto first = static_cast<uchar>(bytes[2 * i]);
        const auto second = static_cast<uchar>(bytes[2 * i + 1]);
        text.append(QChar(littleEndian ? (second << 8 | first) : (first << 8 | second)));
    }
    if (text.startsWith(QChar(0xfeff)))
        text.remove(0, 1);
    // The declaration still names UTF-16; the text is UTF-8 from here on.
    text.replace(QStringLiteral("encoding=\"UTF-16\""), QStringLiteral("encoding=\"UTF-8\""),
        Qt::CaseInsensitive);
    return text.toUtf8();
}

// The bytes of a regular file of at most kMaxFileSize bytes. Anything else at the path (a named
// pipe, which would block the opening, a device, a folder) gives none, as does a file that grows
// past the cap while it is read.
std::optional<QByteArray> readSettingsFile(const QString& path)
{
    const int descriptor
        = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (descriptor < 0)
        return std::nullopt;
    struct stat status { };
    QByteArray bytes;
    if (::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode)
        && status.st_size <= kMaxFileSize) {
        bytes.resize(static_cast<qsizetype>(status.st_size) + 1);
        qsizetype filled = 0;
        while (filled < bytes.size()) {
            const ssize_t count = ::read(
                descriptor, bytes.data() + filled, static_cast<size_t>(bytes.size() - filled));
            if (count < 0 && errno == EINTR)
                continue;
            if (count <= 0)
                break;
            filled += count;
        }
        bytes.truncate(filled);
    }
    ::close(descriptor);
    if (bytes.isEmpty() || bytes.size() > kMaxFileSize)
        return std::nullopt;
    return bytes;
}

bool makeFolder(QString* reason = nullptr)
{
    return MakePrivateFolder(PreferencesFolderPath(), reason);
}

} // namespace

QString PreferencesFolderPath()
{
    const QString overridden = qEnvironmentVariable("KESTRANE_CONFIG_DIR");
    if (!overridden.isEmpty())
        return overridden;
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    // XDG base directories must be absolute; a relative one is ignored.
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/kestrane");
}

QString PreferenceFilePath(const QString& nameTemplate)
{
    QString name = nameTemplate;
    name.replace(QStringLiteral("%@"), QString::fromLatin1(kBundleIdentifier));
    return PreferencesFolderPath() + QLatin1Char('/') + name;
}

std::optional<QVariantMap> ParsePropertyList(const QByteArray& bytes)
{
    if (bytes.isEmpty() || bytes.size() > kMaxFileSize)
        return std::nullopt;
    const QByteArray text = bytes.startsWith("bplist") ? bytes : asUtf8(bytes);
    // libplist trusts its input (see PropertyListLimits.h): nothing reaches it unchecked. The
    // form is told as libplist tells it, from the very bytes it is given.
    const bool binary = text.startsWith("bplist");
    if (binary ? !BinaryPropertyListWithinLimits(text) : !XmlPropertyListWithinLimits(text))
        return std::nullopt;
    plist_t root = nullptr;
    {
        const ClassicNumbers classic;
        plist_from_memory(text.constData(), static_cast<uint32_t>(text.size()), &root);
    }
    const PlistPointer owner(root);
    if (!root || plist_get_node_type(root) != PLIST_DICT)
        return std::nullopt;
    return toMap(root, 0);
}

QByteArray SerializePropertyList(const QVariantMap& dictionary)
{
    const PlistPointer root(toPlist(QVariant(dictionary), 0));
    char* xml = nullptr;
    uint32_t length = 0;
    {
        const ClassicNumbers classic;
        plist_to_xml(root.get(), &xml, &length);
    }
    QByteArray bytes = xml ? QByteArray(xml, static_cast<qsizetype>(length)) : QByteArray();
    plist_to_xml_free(xml);
    // A carriage return written as it is would be read back as a line feed by every XML reader
    // (XML ends lines that way); only a string can hold one, so it is written as a reference.
    bytes.replace('\r', "&#13;");
    return bytes;
}

std::optional<QVariantMap> LoadPreferenceFile(const QString& nameTemplate)
{
    // Reading never creates anything: a missing folder is a missing file.
    const std::optional<QByteArray> bytes = readSettingsFile(PreferenceFilePath(nameTemplate));
    return bytes ? ParsePropertyList(*bytes) : std::nullopt;
}

bool SavePreferenceFile(const QVariantMap& dictionary, const QString& nameTemplate, QString* reason)
{
    if (!makeFolder(reason))
        return false;
    const QByteArray bytes = SerializePropertyList(dictionary);
    if (bytes.isEmpty()) {
        if (reason)
            *reason = QStringLiteral("the settings cannot be written as a property list");
        return false;
    }
    QSaveFile file(PreferenceFilePath(nameTemplate));
    const auto fail = [&] {
        if (reason)
            *reason = QStringLiteral("%1: %2").arg(
                QDir::toNativeSeparators(file.fileName()), file.errorString());
        file.cancelWriting();
        return false;
    };
    if (!file.open(QIODevice::WriteOnly))
        return fail();
    if (file.write(bytes) != bytes.size())
        return fail();
    if (!file.commit())
        return fail();
    return true;
}
