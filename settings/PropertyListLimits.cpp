// SPDX-License-Identifier: GPL-3.0-or-later
#include "PropertyListLimits.h"

#include <QByteArrayView>
#include <QRegularExpression>
#include <QString>
#include <cstdint>
#include <string_view>
#include <vector>

namespace {

// ---- Binary property lists

constexpr qsizetype kBinaryHeaderSize = 8; // "bplist00"
constexpr qsizetype kTrailerSize = 32;

uint64_t readBigEndian(const QByteArray& bytes, qsizetype at, int size)
{
    uint64_t value = 0;
    for (int i = 0; i < size; ++i)
        value = value << 8 | static_cast<uchar>(bytes[at + i]);
    return value;
}

// One object as the offset table names it.
struct BinaryObject {
    enum class Kind : uint8_t { Leaf, String, Array, Dictionary };
    Kind kind = Kind::Leaf;
    // Arrays: the elements; dictionaries: the keys, then the values.
    uint64_t references = 0;
    qsizetype firstReference = 0;
    // Bytes of a string or data (a UTF-16 string's units count three).
    uint64_t payload = 0;
};

class BinaryPropertyList {
public:
    explicit BinaryPropertyList(const QByteArray& bytes)
        : m_bytes(bytes)
    {
    }

    bool withinLimits()
    {
        return readTrailer() && readObjects() && keysAreStrings() && expansionWithinLimits();
    }

private:
    bool readTrailer()
    {
        const qsizetype size = m_bytes.size();
        if (size < kBinaryHeaderSize + kTrailerSize || !m_bytes.startsWith("bplist00"))
            return false;
        m_trailer = size - kTrailerSize;
        m_offsetSize = static_cast<uchar>(m_bytes[m_trailer + 6]);
        m_referenceSize = static_cast<uchar>(m_bytes[m_trailer + 7]);
        const uint64_t objects = readBigEndian(m_bytes, m_trailer + 8, 8);
        const uint64_t top = readBigEndian(m_bytes, m_trailer + 16, 8);
        const uint64_t table = readBigEndian(m_bytes, m_trailer + 24, 8);
        // More objects than the budget cannot all be settings; refusing them also bounds the
        // memory of the walk below.
        if (m_offsetSize < 1 || m_offsetSize > 8 || m_referenceSize < 1 || m_referenceSize > 8
            || objects < 1 || objects > static_cast<uint64_t>(kMaxPropertyListObjects)
            || top >= objects || table < static_cast<uint64_t>(kBinaryHeaderSize)
            || table >= static_cast<uint64_t>(m_trailer)
            || objects * m_offsetSize > static_cast<uint64_t>(m_trailer) - table)
            return false;
        m_objectCount = static_cast<qsizetype>(objects);
        m_top = static_cast<qsizetype>(top);
        m_table = static_cast<qsizetype>(table);
        return true;
    }

    bool readObjects()
    {
        // Well-formed objects never overlap, so their contents add up to the object area at
        // most; checking that keeps the work linear in the file however the offsets point.
        m_unclaimedBytes = static_cast<uint64_t>(m_table - kBinaryHeaderSize);
        m_objects.resize(static_cast<size_t>(m_objectCount));
        for (qsizetype i = 0; i < m_objectCount; ++i) {
            const uint64_t offset
                = readBigEndian(m_bytes, m_table + i * m_offsetSize, m_offsetSize);
            // Objects lie between the header and the offset table.
            if (offset < static_cast<uint64_t>(kBinaryHeaderSize)
                || offset >= static_cast<uint64_t>(m_table)
                || !readObject(static_cast<qsizetype>(offset), m_objects[static_cast<size_t>(i)]))
                return false;
        }
        return true;
    }

    // Reads the marker, the length and the bounds of the object at `at`.
    bool readObject(qsizetype at, BinaryObject& object)
    {
        const auto marker = static_cast<uchar>(m_bytes[at]);
        const int type = marker >> 4;
        const int low = marker & 0x0f;
        qsizetype start = at + 1;
        const auto room
            = [&](uint64_t bytes) { return bytes <= static_cast<uint64_t>(m_table - start); };
        const auto claim = [&](uint64_t bytes) {
            if (!room(bytes) || bytes > m_unclaimedBytes)
                return false;
            m_unclaimedBytes -= bytes;
            return true;
        };
        uint64_t length = static_cast<uint64_t>(low);
        const bool counted = type == 0x4 || type == 0x5 || type == 0x6 || type == 0xa || type == 0xc
            || type == 0xd;
        if (counted && low == 0x0f) {
            // The length follows as an integer object of 1, 2, 4 or 8 bytes.
            if (!room(1))
                return false;
            const auto lengthMarker = static_cast<uchar>(m_bytes[start]);
            const int lengthSize = 1 << (lengthMarker & 0x0f);
            if ((lengthMarker >> 4) != 0x1 || lengthSize > 8 || !room(1 + lengthSize))
                return false;
            length = readBigEndian(m_bytes, start + 1, lengthSize);
            start += 1 + lengthSize;
        }
        switch (type) {
        case 0x0: // null, false, true
            return low == 0x0 || low == 0x8 || low == 0x9;
        case 0x1: // integer of 1 to 16 bytes
            return low <= 4 && room(uint64_t(1) << low);
        case 0x2: // real of 4 or 8 bytes
            return (low == 2 || low == 3) && room(uint64_t(1) << low);
        case 0x3: // date
            return low == 3 && room(8);
        case 0x8: // UID
            return room(static_cast<uint64_t>(low) + 1);
        case 0x4: // data
            object.payload = length;
            return claim(length);
        case 0x5: // ASCII string
        case 0x6: { // UTF-16 string
            const uint64_t unit = type == 0x6 ? 2 : 1;
            if (length > static_cast<uint64_t>(m_table) / unit || !claim(length * unit))
                return false;
            // libplist aborts the process on a key holding a NUL character.
            for (uint64_t i = 0; i < length; ++i) {
                const qsizetype position = start + static_cast<qsizetype>(i * unit);
                if (m_bytes[position] == 0 && (unit == 1 || m_bytes[position + 1] == 0))
                    return false;
            }
            object.kind = BinaryObject::Kind::String;
            object.payload = type == 0x6 ? length * 3 : length;
            return true;
        }
        case 0xa: // array
        case 0xc: // set, read as an array
        case 0xd: { // dictionary
            const uint64_t references = type == 0xd ? 2 * length : length;
            if (length > static_cast<uint64_t>(m_table) || !claim(references * m_referenceSize))
                return false;
            for (uint64_t i = 0; i < references; ++i) {
                const qsizetype position = start + static_cast<qsizetype>(i * m_referenceSize);
                if (readBigEndian(m_bytes, position, m_referenceSize)
                    >= static_cast<uint64_t>(m_objectCount))
                    return false;
            }
            object.kind = type == 0xd ? BinaryObject::Kind::Dictionary : BinaryObject::Kind::Array;
            object.references = references;
            object.firstReference = start;
            return true;
        }
        default:
            return false;
        }
    }

    qsizetype reference(const BinaryObject& object, uint64_t i) const
    {
        return static_cast<qsizetype>(readBigEndian(m_bytes,
            object.firstReference + static_cast<qsizetype>(i) * m_referenceSize, m_referenceSize));
    }

    bool isContainer(const BinaryObject& object) const
    {
        return object.kind == BinaryObject::Kind::Array
            || object.kind == BinaryObject::Kind::Dictionary;
    }

    bool keysAreStrings() const
    {
        for (const BinaryObject& object : m_objects) {
            if (object.kind != BinaryObject::Kind::Dictionary)
                continue;
            for (uint64_t i = 0; i < object.references / 2; ++i) {
                if (m_objects[static_cast<size_t>(reference(object, i))].kind
                    != BinaryObject::Kind::String)
                    return false;
            }
        }
        return true;
    }

    // libplist reads an object again for each reference to it: the tree it builds holds, for
    // every container, itself plus the trees of all its references. That total is found
    // bottom-up over the objects reachable from the top one, each object walked once, with an
    // explicit stack as deep as the nesting allows. A reference back to an object still being
    // walked is a cycle.
    bool expansionWithinLimits() const
    {
        enum State : uint8_t { Unseen, Open, Done };
        std::vector<State> state(m_objects.size(), Unseen);
        std::vector<uint64_t> objects(m_objects.size(), 0);
        std::vector<uint64_t> payload(m_objects.size(), 0);
        struct Frame {
            qsizetype object;
            uint64_t next = 0;
            uint64_t objects = 1;
            uint64_t payload = 0;
        };
        std::vector<Frame> path;
        const auto withinBudget = [](uint64_t count, uint64_t bytes) {
            return count <= static_cast<uint64_t>(kMaxPropertyListObjects)
                && bytes <= static_cast<uint64_t>(kMaxPropertyListPayload);
        };
        // Enters `index`: a leaf is done at once, a container is pushed. False past the depth.
        const auto enter = [&](qsizetype index) {
            const BinaryObject& object = m_objects[static_cast<size_t>(index)];
            if (!isContainer(object)) {
                objects[static_cast<size_t>(index)] = 1;
                payload[static_cast<size_t>(index)] = object.payload;
                state[static_cast<size_t>(index)] = Done;
                return true;
            }
            if (static_cast<int>(path.size()) >= kMaxPropertyListDepth)
                return false;
            state[static_cast<size_t>(index)] = Open;
            path.push_back({ index });
            return true;
        };
        if (!enter(m_top))
            return false;
        while (!path.empty()) {
            Frame& frame = path.back();
            const BinaryObject& object = m_objects[static_cast<size_t>(frame.object)];
            if (frame.next < object.references) {
                const qsizetype child = reference(object, frame.next++);
                switch (state[static_cast<size_t>(child)]) {
                case Open:
                    return false;
                case Unseen:
                    if (!enter(child))
                        return false;
                    if (state[static_cast<size_t>(child)] == Open)
                        continue; // added to its parent when done
                    break;
                case Done:
                    break;
                }
                frame.objects += objects[static_cast<size_t>(child)];
                frame.payload += payload[static_cast<size_t>(child)];
                if (!withinBudget(frame.objects, frame.payload))
                    return false;
                continue;
            }
            const Frame done = frame;
            path.pop_back();
            objects[static_cast<size_t>(done.object)] = done.objects;
            payload[static_cast<size_t>(done.object)] = done.payload;
            state[static_cast<size_t>(done.object)] = Done;
            if (!path.empty()) {
                path.back().objects += done.objects;
                path.back().payload += done.payload;
                if (!withinBudget(path.back().objects, path.back().payload))
                    return false;
            }
        }
        return withinBudget(
            objects[static_cast<size_t>(m_top)], payload[static_cast<size_t>(m_top)]);
    }

    const QByteArray& m_bytes;
    qsizetype m_trailer = 0;
    qsizetype m_table = 0;
    qsizetype m_objectCount = 0;
    qsizetype m_top = 0;
    int m_offsetSize = 0;
    int m_referenceSize = 0;
    uint64_t m_unclaimedBytes = 0;
    std::vector<BinaryObject> m_objects;
};

// ---- XML property lists

bool isXmlSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Walks the markup as libplist's XML reader does, counting the open arrays and dictionaries.
// Where libplist would stop with an error, the file is refused here: a file it cannot read is no
// loss, and its own error path frees what it built so far, which must be shallow as well.
class XmlNesting {
public:
    explicit XmlNesting(QByteArrayView text)
        : m_text(text)
    {
    }

    bool withinLimits()
    {
        for (;;) {
            while (m_at < m_text.size() && isXmlSpace(m_text[m_at]))
                ++m_at;
            if (m_at >= m_text.size())
                return true;
            // Between elements there is only markup.
            if (m_text[m_at] != '<' || !readMarkup())
                return false;
        }
    }

private:
    bool startsWith(std::string_view text) const
    {
        return m_text.sliced(m_at).startsWith(QByteArrayView(text.data(), text.size()));
    }

    // Moves past a double-quoted run starting at m_at. One that holds '<' or '>' is refused:
    // whether a reader skips quoted runs would then change where the markup ends.
    bool skipQuoted()
    {
        const qsizetype close = m_text.indexOf('"', m_at + 1);
        if (close < 0)
            return false;
        const QByteArrayView quoted = m_text.sliced(m_at + 1, close - m_at - 1);
        if (quoted.contains('<') || quoted.contains('>'))
            return false;
        m_at = close + 1;
        return true;
    }

    // Moves to the next of `stops` outside double-quoted runs (when `quotes`); false when none.
    bool findAny(std::string_view stops, bool quotes)
    {
        while (m_at < m_text.size()) {
            const char c = m_text[m_at];
            if (stops.find(c) != std::string_view::npos)
                return true;
            if (quotes && c == '"') {
                if (!skipQuoted())
                    return false;
                continue;
            }
            ++m_at;
        }
        return false;
    }

    // Moves past the next `marker`, skipping double-quoted runs when `quotes`; false when none.
    bool skipPast(std::string_view marker, bool quotes)
    {
        while (m_at < m_text.size()) {
            if (startsWith(marker)) {
                m_at += static_cast<qsizetype>(marker.size());
                return true;
            }
            if (quotes && m_text[m_at] == '"') {
                if (!skipQuoted())
                    return false;
                continue;
            }
            ++m_at;
        }
        return false;
    }

    // At '<' between elements.
    bool readMarkup()
    {
        ++m_at;
        if (startsWith("?"))
            return skipPast("?>", true);
        if (startsWith("!--")) {
            m_at += 3;
            return skipPast("-->", false);
        }
        if (startsWith("!DOCTYPE")) {
            // An internal subset would be read up to "]>"; settings never have one.
            m_at += 8;
            if (!findAny("[>", true) || m_text[m_at] != '>')
                return false;
            ++m_at;
            return true;
        }
        if (startsWith("!"))
            return false;
        return readTag();
    }

    bool readTag()
    {
        const qsizetype nameStart = m_at;
        if (!findAny(" \t\r\n<>", false) || m_text[m_at] == '<')
            return false;
        QByteArrayView name = m_text.sliced(nameStart, m_at - nameStart);
        if (m_text[m_at] != '>' && (!findAny("<>", true) || m_text[m_at] != '>'))
            return false;
        const bool empty = m_text[m_at - 1] == '/';
        if (empty && name.endsWith('/'))
            name.chop(1);
        ++m_at;

        if (name == "plist") {
            // libplist would also take a <plist> inside another; settings never have one.
            if (empty || !m_open.empty())
                return false;
            m_open.push_back(name);
            return true;
        }
        if (name.startsWith('/')) {
            if (m_open.empty() || m_open.back() != name.sliced(1))
                return false;
            if (m_open.back() != "plist")
                --m_containers;
            m_open.pop_back();
            return true;
        }
        const bool first = !m_hasRoot;
        m_hasRoot = true;
        if (name == "array" || name == "dict") {
            if (m_containers + m_emptyRoot + 1 > kMaxPropertyListDepth)
                return false;
            if (empty) {
                // An empty first container still takes what follows as its children.
                m_emptyRoot = first ? 1 : m_emptyRoot;
                return true;
            }
            ++m_containers;
            m_open.push_back(name);
            return true;
        }
        static constexpr std::string_view kLeaves[]
            = { "key", "string", "integer", "real", "true", "false", "data", "date" };
        for (const std::string_view leaf : kLeaves) {
            if (name == QByteArrayView(leaf.data(), leaf.size()))
                return empty || readText(name);
        }
        return false;
    }

    // The content of a leaf element up to its end tag: text, comments and CDATA sections.
    bool readText(QByteArrayView name)
    {
        for (;;) {
            m_at = m_text.indexOf('<', m_at);
            if (m_at < 0)
                return false;
            if (startsWith("<!--")) {
                m_at += 4;
                if (!skipPast("-->", false))
                    return false;
            } else if (startsWith("<![CDATA[")) {
                m_at += 9;
                if (!skipPast("]]>", false))
                    return false;
            } else if (startsWith("</")) {
                m_at += 2;
                if (!m_text.sliced(m_at).startsWith(name))
                    return false;
                m_at += name.size();
                while (m_at < m_text.size() && isXmlSpace(m_text[m_at]))
                    ++m_at;
                if (m_at >= m_text.size() || m_text[m_at] != '>')
                    return false;
                ++m_at;
                return true;
            } else {
                return false;
            }
        }
    }

    QByteArrayView m_text;
    qsizetype m_at = 0;
    // The open "plist", "array" and "dict" elements: one <plist> and at most the depth.
    std::vector<QByteArrayView> m_open;
    int m_containers = 0;
    bool m_hasRoot = false;
    int m_emptyRoot = 0;
};

// Elements start with '<' followed by anything but '/', '?' or '!', however the markup is read;
// the <plist> around the top element is one of them.
bool xmlElementCountWithinLimit(QByteArrayView text)
{
    qint64 elements = 0;
    for (qsizetype at = text.indexOf('<'); at >= 0; at = text.indexOf('<', at + 1)) {
        const char next = at + 1 < text.size() ? text[at + 1] : '\0';
        if (next != '/' && next != '?' && next != '!' && ++elements > kMaxPropertyListObjects + 1)
            return false;
    }
    return true;
}

// The NUL character can only come as itself or as a character reference.
bool xmlHoldsNul(const QByteArray& utf8)
{
    if (utf8.contains('\0'))
        return true;
    static const QRegularExpression reference(
        QStringLiteral("&#(x0*|0+);"), QRegularExpression::CaseInsensitiveOption);
    return QString::fromUtf8(utf8).contains(reference);
}

} // namespace

bool BinaryPropertyListWithinLimits(const QByteArray& bytes)
{
    return BinaryPropertyList(bytes).withinLimits();
}

bool XmlPropertyListWithinLimits(const QByteArray& utf8)
{
    return !xmlHoldsNul(utf8) && xmlElementCountWithinLimit(utf8)
        && XmlNesting(utf8).withinLimits();
}
