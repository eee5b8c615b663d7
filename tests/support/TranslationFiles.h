// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Reading the program's translation files (.ts, id-based) in tests.

#include <QFile>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

struct TranslationMessage {
    QString source; // the English wording
    QStringList translations; // the numerus forms, or the one translation (empty when none)
    bool numerus = false;
    bool finished = true;
};

// The messages of .ts files by id. `duplicates` gets the ids found more than once, `errors` a
// line for each file that cannot be opened or read.
inline QHash<QString, TranslationMessage> ReadTranslationFiles(
    const QStringList& paths, QStringList* duplicates = nullptr, QStringList* errors = nullptr)
{
    QHash<QString, TranslationMessage> messages;
    for (const QString& path : paths) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            if (errors)
                *errors << path + QStringLiteral(": ") + file.errorString();
            continue;
        }
        QXmlStreamReader xml(&file);
        QString id;
        TranslationMessage message;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == u"message") {
                id = xml.attributes().value(QLatin1String("id")).toString();
                message = {};
                message.numerus = xml.attributes().value(QLatin1String("numerus")) == u"yes";
            } else if (xml.isStartElement() && xml.name() == u"source") {
                message.source = xml.readElementText();
            } else if (xml.isStartElement() && xml.name() == u"translation") {
                message.finished = xml.attributes().value(QLatin1String("type")).isEmpty();
                if (!message.numerus)
                    message.translations << xml.readElementText();
            } else if (xml.isStartElement() && xml.name() == u"numerusform") {
                message.translations << xml.readElementText();
            } else if (xml.isEndElement() && xml.name() == u"message") {
                if (duplicates && messages.contains(id))
                    *duplicates << id;
                messages.insert(id, message);
            }
        }
        if (xml.hasError() && errors)
            *errors << path + QStringLiteral(": ") + xml.errorString();
    }
    return messages;
}
