#pragma once

#include "store/RecordFolder.h"

#include "settings/Localization.h"
#include "settings/UserDefaults.h"
#include "support/AppPaths.h"
#include "support/FileErrorText.h"
#include "support/SecureFile.h"
#include "support/UuidText.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <optional>

#include <unistd.h>

// What the stores of named templates (the Word export templates, the image styles)
// share: a folder of the data folder with one JSON file a template, the list in memory,
// the active template kept under a preference, and the last failed write or removal as
// a message for the user. The store that owns it says what a template is, when one is
// written and which may go; `Words` name its templates in the log and in messages, and
// the callbacks let it tell its listeners. Main thread only.
template <typename File>
class TemplateFolder {
public:
    struct Words {
        const QLoggingCategory &category;
        const char *kind;         // in the log: "export template"
        const char *saveFailed;   // "…保存失败：%@"
        const char *deleteFailed; // "无法删除…文件：%@"
        const char *invalid;      // why a template without JSON cannot be saved
    };

    TemplateFolder(const QString &folderName, qint64 maximumFileBytes, Words words, UserDefaults &defaults,
                   QString activeKey, std::function<void()> lastErrorChanged, std::function<void()> activeChanged)
        : m_maximumFileBytes(maximumFileBytes)
        , m_words(words)
        , m_defaults(defaults)
        , m_activeKey(std::move(activeKey))
        , m_lastErrorChanged(std::move(lastErrorChanged))
        , m_activeChanged(std::move(activeChanged))
    {
        QString error;
        m_directory = AppPaths::dataSubdirectory(folderName, &error);
        if (m_directory.isEmpty()) {
            qCWarning(m_words.category) << m_words.kind << "folder unavailable:" << error;
            m_directory = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
                              .filePath(QStringLiteral("Vastel/") + folderName);
        }
    }

    QString directory() const { return m_directory; }
    const QList<File> &templates() const { return m_templates; }
    QList<File> &templates() { return m_templates; }
    QUuid activeID() const { return m_activeID; }
    QString lastError() const { return m_lastError; }

    // The templates in the folder (see readRecordFolder()).
    QList<File> read()
    {
        return readRecordFolder<File>(m_directory, m_maximumFileBytes, m_words.category, m_words.kind, m_readPaths,
                                      m_readJson);
    }

    // Writes the templates whose stored form differs from their file as read(): what
    // start-up renamed, clamped or restored. A file that already says the same is left
    // alone: rewriting and syncing every file at each start held the start for a second
    // with a few large background pictures.
    void writeChanged()
    {
        for (const File &file : std::as_const(m_templates)) {
            const auto read = m_readJson.constFind(file.id);
            if (read == m_readJson.constEnd() || std::optional<QJsonObject>(file.toJson()) != *read)
                write(file);
        }
        m_readJson.clear();
    }

    // By name, letter case ignored; equal names keep their order.
    static void sortByName(QList<File> &list)
    {
        QCollator collator;
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        std::stable_sort(list.begin(), list.end(), [&](const File &a, const File &b) { return collator.compare(a.name, b.name) < 0; });
    }

    qsizetype indexOf(const QUuid &id) const
    {
        for (qsizetype i = 0; i < m_templates.size(); ++i) {
            if (m_templates[i].id == id)
                return i;
        }
        return -1;
    }

    // The active template, or the first when the id names none.
    File activeTemplate() const
    {
        const qsizetype index = indexOf(m_activeID);
        return m_templates.at(index >= 0 ? index : 0);
    }

    // Whether a template other than `excluding` has the name: both trimmed, letter case
    // ignored.
    bool nameExists(const QString &name, const std::optional<QUuid> &excluding) const
    {
        const QString trimmed = name.trimmed();
        return std::any_of(m_templates.begin(), m_templates.end(), [&](const File &file) {
            return (!excluding || file.id != *excluding) && file.name.compare(trimmed, Qt::CaseInsensitive) == 0;
        });
    }

    // The template stored under the preference when it names one, else `fallback`.
    void restoreActive(const QUuid &fallback)
    {
        const std::optional<QString> stored = m_defaults.string(m_activeKey);
        const std::optional<QUuid> storedID = stored ? UuidText::parse(*stored) : std::nullopt;
        m_activeID = storedID && indexOf(*storedID) >= 0 ? *storedID : fallback;
    }
    void setActive(const QUuid &id) { m_activeID = id; }
    void storeActive() { m_defaults.setString(m_activeKey, UuidText::toString(m_activeID)); }

    // Makes the template active and stores its id; false for an id no template has.
    bool select(const QUuid &id)
    {
        if (indexOf(id) < 0)
            return false;
        const bool changed = m_activeID != id;
        m_activeID = id;
        storeActive();
        if (changed)
            m_activeChanged();
        return true;
    }

    QString filePath(const QUuid &id) const
    {
        // Files read under another name than "<ID>.json" keep being written there, so
        // that a template never ends up in two files.
        return m_readPaths.value(id, QDir(m_directory).filePath(UuidText::toString(id) + QStringLiteral(".json")));
    }

    // Writes the template's file atomically (folder 0700, file 0600). False, with
    // lastError saying why, when it could not be written.
    bool write(const File &file)
    {
        QString error;
        const std::optional<QJsonObject> json = file.toJson();
        bool written = false;
        if (!json)
            error = Localization::text(m_words.invalid);
        // A folder that exists is used as it is: one the user made read-only stays so,
        // and the write fails and says so.
        else if (QFileInfo(m_directory).isDir() || AppPaths::ensurePrivateDirectory(m_directory, &error))
            written = SecureFile::writeAtomically(filePath(file.id), QJsonDocument(*json).toJson(QJsonDocument::Indented),
                                                  &error);
        if (written) {
            setLastError(QString());
            return true;
        }
        qCWarning(m_words.category) << "Failed to save" << m_words.kind << ":" << error;
        setLastError(Localization::format(m_words.saveFailed, error));
        return false;
    }

    // Removes the template's file and the template. False, with lastError saying why,
    // when the file could not be removed (it would come back at the next start).
    bool remove(const QUuid &id)
    {
        const qsizetype index = indexOf(id);
        if (index < 0)
            return false;
        if (::unlink(QFile::encodeName(filePath(id)).constData()) != 0 && errno != ENOENT) {
            const QString reason = FileErrorText::fromErrno(errno);
            qCWarning(m_words.category) << "cannot remove" << m_words.kind << "file:" << reason;
            setLastError(Localization::format(m_words.deleteFailed, reason));
            return false;
        }
        m_readPaths.remove(id);
        m_templates.removeAt(index);
        return true;
    }

    void setLastError(const QString &message)
    {
        if (m_lastError == message)
            return;
        m_lastError = message;
        m_lastErrorChanged();
    }

private:
    qint64 m_maximumFileBytes;
    Words m_words;
    UserDefaults &m_defaults;
    QString m_activeKey;
    std::function<void()> m_lastErrorChanged;
    std::function<void()> m_activeChanged;
    QString m_directory;
    QList<File> m_templates;
    QUuid m_activeID;
    QString m_lastError;
    QHash<QUuid, QString> m_readPaths;
    QHash<QUuid, QJsonObject> m_readJson; // until start-up has written its repairs
};
