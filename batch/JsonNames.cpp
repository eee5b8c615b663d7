// SPDX-License-Identifier: GPL-3.0-or-later
#include "JsonNames.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <string>

// The text is the bytes read as UTF-8. When it does not encode back to them (a lone 0xE9 byte
// becomes U+FFFD, which is three other bytes), their base64 goes under key + "_bytes" as well.
void PutJsonName(QJsonObject& object, const QString& key, const std::filesystem::path& path)
{
    const std::string& bytes = path.native();
    const QByteArray raw(bytes.data(), static_cast<qsizetype>(bytes.size()));
    const QString text = QString::fromUtf8(raw);
    object.insert(key, text);
    if (text.toUtf8() != raw)
        object.insert(key + QStringLiteral("_bytes"), QString::fromLatin1(raw.toBase64()));
}

bool GetJsonName(const QJsonObject& object, const QString& key, std::filesystem::path& path)
{
    // The exact bytes win over the text. A "_bytes" value that is not a string falls back to the
    // text.
    const QJsonValue bytes = object.value(key + QStringLiteral("_bytes"));
    std::string name;
    if (bytes.isString()) {
        const auto decoded = QByteArray::fromBase64Encoding(
            bytes.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        // Ill-formed base64 fails rather than giving partial bytes.
        if (!decoded)
            return false;
        name = decoded.decoded.toStdString();
    } else if (object.value(key).isString()) {
        name = object.value(key).toString().toStdString();
    } else {
        return false;
    }
    if (name.find('\0') != std::string::npos)
        return false;
    path = std::move(name);
    return true;
}

std::string JsonText(const QJsonValue& value)
{
    // A document holds an array or an object, never a bare value: the value in an array of one.
    const QByteArray text = QJsonDocument(QJsonArray { value }).toJson(QJsonDocument::Compact);
    // Drops the brackets of the one-element array, so [99] gives 99.
    return text.mid(1, text.size() - 2).toStdString();
}
