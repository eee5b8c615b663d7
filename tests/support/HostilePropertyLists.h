// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Property lists built to harm their reader, for the tests of every program that reads the
// preference files.

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <vector>

// A binary property list built object by object; references and offsets take four bytes.
class BinaryPlist {
public:
    int add(const QByteArray& encoded)
    {
        m_objects.push_back(encoded);
        return static_cast<int>(m_objects.size()) - 1;
    }
    int string(const QByteArray& ascii) { return add(counted(0x50, ascii.size()) + ascii); }
    int integer(int value)
    {
        return add(QByteArray(1, '\x12') + bigEndian(static_cast<quint32>(value)));
    }
    int array(const std::vector<int>& elements)
    {
        QByteArray encoded = counted(0xa0, static_cast<qsizetype>(elements.size()));
        for (int element : elements)
            encoded += bigEndian(static_cast<quint32>(element));
        return add(encoded);
    }
    int dictionary(const std::vector<int>& keys, const std::vector<int>& values)
    {
        QByteArray encoded = counted(0xd0, static_cast<qsizetype>(keys.size()));
        for (int key : keys)
            encoded += bigEndian(static_cast<quint32>(key));
        for (int value : values)
            encoded += bigEndian(static_cast<quint32>(value));
        return add(encoded);
    }
    // Sets the contents of object `index`, which may then refer to objects added after it.
    void replace(int index, const QByteArray& encoded) { m_objects[size_t(index)] = encoded; }

    QByteArray build(int top) const
    {
        QByteArray bytes("bplist00");
        std::vector<quint32> offsets;
        for (const QByteArray& object : m_objects) {
            offsets.push_back(static_cast<quint32>(bytes.size()));
            bytes += object;
        }
        const auto table = static_cast<quint32>(bytes.size());
        for (quint32 offset : offsets)
            bytes += bigEndian(offset);
        bytes += QByteArray(6, '\0') + '\x04' + '\x04';
        bytes += QByteArray(4, '\0') + bigEndian(static_cast<quint32>(m_objects.size()));
        bytes += QByteArray(4, '\0') + bigEndian(static_cast<quint32>(top));
        bytes += QByteArray(4, '\0') + bigEndian(table);
        return bytes;
    }

    static QByteArray bigEndian(quint32 value)
    {
        QByteArray bytes(4, '\0');
        for (int i = 0; i < 4; ++i)
            bytes[i] = static_cast<char>(value >> (24 - 8 * i));
        return bytes;
    }
    static QByteArray counted(int marker, qsizetype count)
    {
        if (count < 15)
            return QByteArray(1, static_cast<char>(marker | count));
        return QByteArray(1, static_cast<char>(marker | 0x0f)) + '\x12'
            + bigEndian(static_cast<quint32>(count));
    }
    static QByteArray arrayOf(int element, int copies)
    {
        QByteArray encoded = counted(0xa0, copies);
        for (int i = 0; i < copies; ++i)
            encoded += bigEndian(static_cast<quint32>(element));
        return encoded;
    }

private:
    std::vector<QByteArray> m_objects;
};

// The top dictionary {"k": value}, value being object `value` of `plist`.
inline QByteArray topDictionary(BinaryPlist& plist, int value)
{
    return plist.build(plist.dictionary({ plist.string("k") }, { value }));
}

// {"k": [[[ ... 1 ... ]]]} with `arrays` nested arrays, as XML.
inline QByteArray nestedXml(int arrays, bool closed = true)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                     "<key>k</key>"
        + QByteArray("<array>").repeated(arrays) + "<integer>1</integer>";
    if (closed)
        xml += QByteArray("</array>").repeated(arrays) + "</dict></plist>\n";
    return xml;
}

inline QByteArray utf16(const QByteArray& utf8, bool littleEndian)
{
    QByteArray bytes = littleEndian ? QByteArray("\xff\xfe") : QByteArray("\xfe\xff");
    const QString text = QString::fromUtf8(utf8).replace("UTF-8", "UTF-16");
    for (const QChar c : text) {
        const char high = static_cast<char>(c.unicode() >> 8);
        const char low = static_cast<char>(c.unicode() & 0xff);
        bytes.append(littleEndian ? low : high).append(littleEndian ? high : low);
    }
    return bytes;
}

// {"k": [[[ ... 1 ... ]]]} with `arrays` nested arrays, as a binary file.
inline QByteArray nestedBinary(int arrays)
{
    BinaryPlist plist;
    int inner = plist.integer(1);
    for (int i = 0; i < arrays; ++i)
        inner = plist.array({ inner });
    return topDictionary(plist, inner);
}

// Arrays that each refer `copies` times to the one below, `levels` deep, under "k".
inline QByteArray sharedReferences(int levels, int copies)
{
    BinaryPlist plist;
    const int first = plist.add({});
    int below = first;
    for (int level = 1; level < levels; ++level) {
        const int next = plist.add({});
        plist.replace(below, BinaryPlist::arrayOf(next, copies));
        below = next;
    }
    plist.replace(below, BinaryPlist::arrayOf(plist.string("ha"), copies));
    return topDictionary(plist, first);
}

// The hostile files seen so far: 200,000 nested arrays in XML (closed, and left open as a
// truncated file leaves them) and in binary form, and 16^30 copies of one string in 2 KB.
inline std::vector<QByteArray> HostilePropertyLists()
{
    return { nestedXml(200000), nestedXml(200000, false), nestedBinary(200000),
        sharedReferences(30, 16) };
}
