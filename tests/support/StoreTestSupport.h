#pragma once

// A clip store on the fake clipboard and desktop, with its history in a temporary
// folder, and small clip builders for the store's tests.

#include "store/AppPreferences.h"
#include "store/ClipboardStore.h"
#include "store/ClipboardWriter.h"
#include "platform/fake/FakePasteboard.h"
#include "platform/fake/FakeWorkspace.h"
#include "settings/UserDefaults.h"
#include "QtPrinters.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

namespace storetest {

constexpr qint64 MiB = 1024 * 1024;

inline ClipItem storedTextClip(const QString &text, qint64 ageSeconds = 0)
{
    ClipItem clip;
    clip.kind = ClipItem::Kind::text;
    clip.text = text;
    clip.source = QStringLiteral("Editor");
    clip.createdAt = QDateTime::currentDateTimeUtc().addSecs(-ageSeconds);
    clip.fingerprint = ClipItem::digest(text.toUtf8());
    return clip;
}

// An image clip of exactly `size` counted bytes.
inline ClipItem imageClip(const QString &name, qint64 size, qint64 ageSeconds = 0)
{
    ClipItem clip;
    clip.kind = ClipItem::Kind::image;
    clip.setImage(QByteArray(size, Qt::Uninitialized)); // only its size counts
    clip.source = QStringLiteral("Viewer");
    clip.createdAt = QDateTime::currentDateTimeUtc().addSecs(-ageSeconds);
    clip.fingerprint = ClipItem::digest(name.toUtf8());
    return clip;
}

// What another program offers when it copies plain text.
inline PasteboardContent textContent(const QString &text)
{
    PasteboardContent content;
    content.text = text;
    return content;
}

inline QStringList texts(const QList<ClipItem> &items)
{
    QStringList result;
    for (const ClipItem &clip : items)
        result.append(clip.kind == ClipItem::Kind::text ? clip.text.value_or(QString()) : clip.fingerprint.toString().left(6));
    return result;
}

// A store on fakes with its history in a temporary folder, and its clipboard writer.
class StoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        historyPath = folder.filePath(QStringLiteral("history.json"));
    }

    // Writes `items` as the history file that the next store reads.
    void writeHistory(const QList<ClipItem> &items)
    {
        QFile file(historyPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(ClipItem::encodeList(items));
    }

    QList<ClipItem> historyOnDisk() const
    {
        QFile file(historyPath);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return ClipItem::decodeList(file.readAll()).items;
    }

    ClipboardStore &makeStore(qint64 sizeLimit = HistoryStorage::readLimit)
    {
        clipboard.reset();
        store.reset();
        const QString path = historyPath;
        store = std::make_unique<ClipboardStore>(preferences, [path, sizeLimit](QString *) {
            auto storage = std::make_unique<HistoryStorage>(path);
            storage->setSizeLimit(sizeLimit);
            return storage;
        });
        clipboard = std::make_unique<ClipboardWriter>(*store, pasteboard, workspace);
        return *store;
    }

    // A store holding exactly these clips, in this order.
    ClipboardStore &storeWith(const QList<ClipItem> &items)
    {
        clipboard.reset();
        store.reset(); // its last write must not land on the new file
        writeHistory(items);
        return makeStore();
    }

    // A store without a history file holding these clips: for clips too large to
    // write to disk in a unit test.
    ClipboardStore &memoryStoreWith(const QList<ClipItem> &items)
    {
        clipboard.reset();
        store.reset();
        store = std::make_unique<ClipboardStore>(preferences, [](QString *) { return std::unique_ptr<HistoryStorage>(); });
        clipboard = std::make_unique<ClipboardWriter>(*store, pasteboard, workspace);
        store->applySynced(items);
        return *store;
    }

    QTemporaryDir folder;
    QString historyPath;
    UserDefaults defaults;
    AppPreferences preferences{defaults};
    FakePasteboard pasteboard;
    FakeWorkspace workspace;
    std::unique_ptr<ClipboardStore> store;
    std::unique_ptr<ClipboardWriter> clipboard;
};

} // namespace storetest
