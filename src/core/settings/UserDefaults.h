#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QPair>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <optional>

// The application's key-value settings: one JSON object in
// $XDG_CONFIG_HOME/Vastel/preferences.json, key to typed value, rewritten atomically
// (mode 0600) on every change. A registration layer supplies fallbacks that are never
// written and are consulted only when nothing is stored under a key.
//
// Value types: bool, integer, double, string, string list, and data. JSON has no byte
// type, so data is kept as standard Base64 text; the reader of a key decides its type
// (a key read with data() is a data key), and data() accepts only strictly valid
// Base64. Every typed read answers "none" for a value of another type, so callers fall
// back to their documented default instead of guessing a conversion.
//
// An unreadable preferences file is not lost: the store starts empty, and before its
// first write it copies the old file aside as "preferences.json.corrupt-<timestamp>".
//
// A write that fails (a full disk) keeps every value in memory, says why in saveError()
// and is tried again on the next change and every retryDelay until the file holds
// them. A folder that cannot be made private (a read-only disk, another user's folder)
// is read but never written in this run.
class UserDefaults : public QObject {
    Q_OBJECT
public:
    static constexpr int retryDelayMs = 5000;

    // An in-memory store: nothing is read from or written to disk (tests).
    UserDefaults();
    // A store backed by the JSON file at `filePath`, read now.
    explicit UserDefaults(const QString &filePath);
    // The same, never writing the file, because making its folder private was refused
    // with the error number `readOnlyErrno`: saveError() says so from the start.
    UserDefaults(const QString &filePath, int readOnlyErrno);
    UserDefaults(const UserDefaults &) = delete;
    UserDefaults &operator=(const UserDefaults &) = delete;

    // The one store of the running program, on preferences.json in the configuration
    // folder. Every component that keeps a setting uses this instance, so that no two
    // writers of the file overwrite each other's keys.
    static UserDefaults &standard();
    // With `readOnly`, a configuration folder that is there but cannot be made private
    // is named too, and `*readOnly` is the error number of that refusal (else 0).
    static QString standardFilePath(int *readOnly = nullptr);

    // Adds values to the registration layer (replacing earlier registrations of the
    // same keys). Registered values are never written to disk.
    void registerDefaults(const QJsonObject &values);

    // The stored value, else the registered one, else none.
    std::optional<QJsonValue> value(const QString &key) const;
    std::optional<bool> boolean(const QString &key) const;
    // A JSON number without a fractional part that fits in 64 bits.
    std::optional<qint64> integer(const QString &key) const;
    std::optional<double> number(const QString &key) const;
    std::optional<QString> string(const QString &key) const;
    // An array whose elements are all strings.
    std::optional<QStringList> stringList(const QString &key) const;
    // A string of strictly valid Base64.
    std::optional<QByteArray> data(const QString &key) const;

    // Whether the application itself stored a value under the key.
    bool isStored(const QString &key) const;
    // What the application stored, without the registered values.
    QJsonObject persistentDomain() const;

    void set(const QString &key, const QJsonValue &value);
    void setBool(const QString &key, bool value);
    void setInteger(const QString &key, qint64 value);
    void setDouble(const QString &key, double value);
    void setString(const QString &key, const QString &value);
    void setStringList(const QString &key, const QStringList &value);
    void setData(const QString &key, const QByteArray &value);
    void remove(const QString &key);

    // Marks the stored value of `key` as only partly understood: before it is next
    // overwritten or removed, it is copied aside ("preferences.json.<key>.corrupt-
    // <timestamp>" next to the file) so that entries the program could not read are
    // not lost. `copy` replaces the stored value in that copy (for a value holding
    // something that must not be written out as it is).
    void preserveBeforeOverwrite(const QString &key, const std::optional<QJsonValue> &copy = std::nullopt);
    // The values copied aside so far in this run, in order (key and value).
    QList<QPair<QString, QJsonValue>> preservedValues() const { return m_preserved; }

    // Empty for an in-memory store.
    QString filePath() const { return m_path; }
    // Whether the file existed at start but could not be read as a JSON object.
    bool startedFromUnreadableFile() const { return m_startedUnreadable; }
    // Why values the program stored are not all in the file, in the interface language
    // ("设置未能保存：磁盘空间不足", "设置无法保存：磁盘是只读的"); empty while the
    // file holds every one of them.
    QString saveError() const;
    // The reason alone ("磁盘空间不足"), for texts that name what was not saved.
    QString saveFailureReason() const;
    // The file is not written in this run (saveError() says why).
    bool isReadOnly() const { return m_readOnlyErrno != 0; }
    // Tests shorten the wait before a failed write is tried again.
    void setRetryDelay(int milliseconds) { m_retry.setInterval(milliseconds); }
    bool retryPending() const { return m_retry.isActive(); }

    // Holds the file writes of several assignments made together (a template copied
    // into several preferences at once) and writes the file once when the last batch
    // ends. Reads see every value at once; only the disk write is held.
    class Batch {
    public:
        explicit Batch(UserDefaults &defaults);
        ~Batch();
        Batch(const Batch &) = delete;
        Batch &operator=(const Batch &) = delete;

    private:
        UserDefaults &m_defaults;
    };

Q_SIGNALS:
    // saveError() changed: a write failed, or the file holds every value again.
    void saveStateChanged();

private:
    void load();
    void store(const QString &key, const std::optional<QJsonValue> &value);
    bool moveUnreadableFileAside();
    void preserveValue(const QString &key, const QJsonValue &old);
    void save();
    void setSaveError(const QString &message, const QString &reason);

    QString m_path;
    QJsonObject m_stored;
    QJsonObject m_registered;
    QHash<QString, QJsonValue> m_preserveKeys;
    QList<QPair<QString, QJsonValue>> m_preserved;
    bool m_startedUnreadable = false;
    bool m_unreadablePending = false;
    int m_batchDepth = 0;
    bool m_batchDirty = false;
    QString m_saveError;
    QString m_saveReason;
    // Made before the interface language is chosen: its words are looked up when asked.
    int m_readOnlyErrno = 0;
    QTimer m_retry;
};
