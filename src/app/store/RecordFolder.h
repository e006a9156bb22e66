#pragma once

#include "support/SecureFile.h"
#include "support/UuidText.h"

#include <QDir>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QLoggingCategory>
#include <QSet>
#include <QUuid>

#include <optional>

// A folder of records kept one per "<ID>.json" file (templates, image styles), read as
// both stores need it: in file-name order, so records of equal names keep a stable
// order; an unreadable file is skipped and left on disk as it is; a second file with an
// id already read (a copy made by hand or by a sync tool) is skipped, or the record
// would show twice and one edit would overwrite the other's file; a record read from
// another name than "<ID>.json" is noted in `readPaths`, so that it keeps being written
// there; a record read with fields of the wrong type (taken as their defaults) has its
// file copied aside ("<file>.corrupt-<time>") before anything writes it. `kind` names
// the records in the log. `readJson` receives each record's JSON as
// it stands in its file, so that a caller can tell which records need writing back.
template <typename Record>
QList<Record> readRecordFolder(const QString &directory, qint64 maximumFileBytes, const QLoggingCategory &category,
                               const char *kind, QHash<QUuid, QString> &readPaths, QHash<QUuid, QJsonObject> &readJson)
{
    QList<Record> result;
    QSet<QUuid> seen;
    const QFileInfoList entries = QDir(directory).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QFileInfo &entry : entries) {
        if (entry.suffix().toLower() != QStringLiteral("json"))
            continue;
        QByteArray bytes;
        QString error;
        std::optional<Record> record;
        QJsonObject json;
        if (SecureFile::readRegularFile(entry.filePath(), maximumFileBytes, &bytes, &error)) {
            QJsonParseError parseError {};
            const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
            if (parseError.error != QJsonParseError::NoError) {
                error = parseError.errorString();
            } else {
                json = document.object();
                record = Record::fromJson(json, &error);
            }
        }
        if (!record) {
            qCWarning(category) << "skipping unreadable" << kind << entry.fileName() << ":" << error;
            continue;
        }
        if (!error.isEmpty()) {
            // The start-up repair writes the defaults back: the user's file as it stood
            // is copied aside first, as the other stores keep what they could not read.
            const QString copy = SecureFile::preserveCorrupt(entry.filePath());
            qCWarning(category) << "kept" << kind << entry.fileName() << "with fields read as defaults:" << error
                                << "; the file as it was is kept as" << (copy.isEmpty() ? QStringLiteral("(nothing)") : copy);
        }
        if (seen.contains(record->id)) {
            qCWarning(category) << "skipping" << kind << entry.fileName() << "with an id already read";
            continue;
        }
        seen.insert(record->id);
        if (entry.fileName() != UuidText::toString(record->id) + QStringLiteral(".json"))
            readPaths.insert(record->id, entry.filePath());
        readJson.insert(record->id, json);
        result.append(*record);
    }
    return result;
}
