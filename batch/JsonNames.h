// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// File names in JSON lines (journals, plans, records): the text, ill-formed bytes as U+FFFD, and
// when the name is not UTF-8 (a file name on Linux is any bytes) its exact bytes too, in base64
// under the key + "_bytes", so that a line reads well and the name comes back exactly. Any
// thread.

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <filesystem>
#include <string>

void PutJsonName(QJsonObject& object, const QString& key, const std::filesystem::path& path);

// The name under `key`: its exact bytes when they are given, else its text. False when neither
// is there, the bytes are not base64, or the name holds a NUL byte (no file has such a name).
bool GetJsonName(const QJsonObject& object, const QString& key, std::filesystem::path& path);

// `value` as JSON writes it ("\"5/3\"", 99, null), to name it in a reason.
std::string JsonText(const QJsonValue& value);
