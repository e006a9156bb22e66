/*
 * Keeps the preferences as a JSON object in memory and rewrites the whole file when they change.
 * Reads look in the stored values first, then in the registered defaults, which are not written to
 * the file. Setters go through store(), which sets aside a value marked by
 * preserveBeforeOverwrite(), changes the object and calls save() unless an open Batch postpones
 * it. A failed save keeps the change in memory, records the error and starts a timer that calls
 * save() again. A file that was unreadable at start has to be kept aside before the first write.
 */
#include "settings/UserDefaults.h"

#include "settings/Localization.h"
#include "support/FileErrorText.h"
#include "support/AppPaths.h"
#include "support/Clock.h"
#include "support/JsonFields.h"
#include "support/JsonNumber.h"
#include "support/SecureFile.h"
#include "support/UniqueFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>

#include <cstring>


Q_LOGGING_CATEGORY(lcDefaults, "app.vastel.clipboard.preferences")

namespace {
// Far above anything the program stores; a larger file is treated as unreadable.
constexpr qint64 maxFileBytes = 32 * 1024 * 1024;

// Milliseconds are included so that copies made within one second get different names:
// 09:05:07.042 ends in "-090507-042".
QString timestamp()
{
    return Clock::now().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
}

// A key as part of a file name: only characters that cannot leave the folder.
QString fileNamePart(const QString &key)
{
    // "a/b" and "a_b" both become "a_b", so the name does not identify the key; preserveValue()
    // writes the real key inside the file.
    QString part;
    for (const QChar c : key)
        part += (c.isLetterOrNumber() && c.unicode() < 128) || c == u'.' || c == u'-' || c == u'_' ? c : QChar(u'_');
    return part;
}
} // namespace

// The other constructors delegate here, so the timer is connected before load() runs. It fires
// once per start; another failed attempt starts it again through setSaveError().
UserDefaults::UserDefaults()
{
    m_retry.setSingleShot(true);
    m_retry.setInterval(retryDelayMs);
    connect(&m_retry, &QTimer::timeout, this, &UserDefaults::save);
}

UserDefaults::UserDefaults(const QString &filePath)
    : UserDefaults()
{
    m_path = filePath;
    load();
}

// Loads the file as usual, then turns writing off: save() returns at once and changes last only as
// long as the object. The errno must not be 0, which means writable.
UserDefaults::UserDefaults(const QString &filePath, int readOnlyErrno)
    : UserDefaults(filePath)
{
    qCWarning(lcDefaults).noquote() << "the configuration folder cannot be made private; reading only:"
                                    << std::strerror(readOnlyErrno);
    m_readOnlyErrno = readOnlyErrno;
}

QString UserDefaults::saveError() const
{
    // In this mode save() returns before it could record an error, so the message is made here
    // from the errno.
    if (m_readOnlyErrno != 0)
        return Localization::format("设置无法保存：%@", saveFailureReason());
    return m_saveError;
}

QString UserDefaults::saveFailureReason() const
{
    return m_readOnlyErrno != 0 ? FileErrorText::fromErrno(m_readOnlyErrno) : m_saveReason;
}

UserDefaults &UserDefaults::standard()
{
    // The lambda runs on the first call only, and the object and its timer belong to the thread
    // that made that call.
    static UserDefaults &instance = [] () -> UserDefaults & {
        int readOnly = 0;
        const QString path = standardFilePath(&readOnly);
        // Made once and kept to the end of the process, as a static would be.
        if (readOnly != 0)
            return *new UserDefaults(path, readOnly);
        return *new UserDefaults(path);
    }();
    return instance;
}

// An empty result means there is no folder. The object made from it works in memory only, since
// load(), save() and preserveValue() skip the disk for an empty path.
QString UserDefaults::standardFilePath(int *readOnly)
{
    QString error;
    const QString folder = AppPaths::configDirectory(&error, readOnly);
    if (folder.isEmpty()) {
        qCWarning(lcDefaults) << "no configuration folder:" << error;
        return {};
    }
    return QDir(folder).filePath(QStringLiteral("preferences.json"));
}

// A missing file is an ordinary first start and sets no flag. A read failure, a parse error and
// valid JSON that is no object, such as [1, 2], all reach the end: the stored values stay empty
// and the pending flag makes save() keep the old file first.
void UserDefaults::load()
{
    if (m_path.isEmpty() || !QFileInfo::exists(m_path))
        return;
    QByteArray bytes;
    QString error;
    if (SecureFile::readRegularFile(m_path, maxFileBytes, &bytes, &error)) {
        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
        if (parseError.error == QJsonParseError::NoError && document.isObject()) {
            m_stored = document.object();
            return;
        }
        error = parseError.error == QJsonParseError::NoError ? QStringLiteral("not a JSON object")
                                                             : parseError.errorString();
    }
    m_startedUnreadable = true;
    m_unreadablePending = true;
    qCWarning(lcDefaults).noquote() << "preferences file unreadable:" << error << "- starting with defaults";
}

void UserDefaults::registerDefaults(const QJsonObject &values)
{
    for (auto it = values.begin(); it != values.end(); ++it)
        m_registered.insert(it.key(), it.value());
}

// A stored value hides the registered default whatever its type. The typed getters build on this,
// so a stored "yes" over a registered true makes boolean() return nothing, not true.
std::optional<QJsonValue> UserDefaults::value(const QString &key) const
{
    auto stored = m_stored.constFind(key);
    if (stored != m_stored.constEnd())
        return *stored;
    auto registered = m_registered.constFind(key);
    if (registered != m_registered.constEnd())
        return *registered;
    return std::nullopt;
}

std::optional<bool> UserDefaults::boolean(const QString &key) const
{
    const auto v = value(key);
    if (!v || !v->isBool())
        return std::nullopt;
    return v->toBool();
}

std::optional<qint64> UserDefaults::integer(const QString &key) const
{
    const auto v = value(key);
    return v ? jsonWholeNumber(*v) : std::nullopt;
}

std::optional<double> UserDefaults::number(const QString &key) const
{
    const auto v = value(key);
    if (!v || !v->isDouble())
        return std::nullopt;
    return v->toDouble();
}

std::optional<QString> UserDefaults::string(const QString &key) const
{
    const auto v = value(key);
    if (!v || !v->isString())
        return std::nullopt;
    return v->toString();
}

std::optional<QStringList> UserDefaults::stringList(const QString &key) const
{
    const auto v = value(key);
    if (!v || !v->isArray())
        return std::nullopt;
    QStringList list;
    // One element that is no string rejects the whole list, so callers never get a shortened one.
    for (const QJsonValue element : v->toArray()) {
        if (!element.isString())
            return std::nullopt;
        list.append(element.toString());
    }
    return list;
}

std::optional<QByteArray> UserDefaults::data(const QString &key) const
{
    const auto text = string(key);
    if (!text)
        return std::nullopt;
    // Data is kept as Base64 text, since JSON has no byte type. Text that does not decode gives
    // nothing, not empty bytes.
    bool valid = false;
    QByteArray bytes = JsonFields::decodeBase64(*text, &valid);
    if (!valid)
        return std::nullopt;
    return bytes;
}

bool UserDefaults::isStored(const QString &key) const
{
    return m_stored.contains(key);
}

QJsonObject UserDefaults::persistentDomain() const
{
    return m_stored;
}

void UserDefaults::set(const QString &key, const QJsonValue &value)
{
    store(key, value);
}

void UserDefaults::setBool(const QString &key, bool value)
{
    store(key, QJsonValue(value));
}

void UserDefaults::setInteger(const QString &key, qint64 value)
{
    store(key, QJsonValue(value));
}

void UserDefaults::setDouble(const QString &key, double value)
{
    store(key, QJsonValue(value));
}

void UserDefaults::setString(const QString &key, const QString &value)
{
    store(key, QJsonValue(value));
}

void UserDefaults::setStringList(const QString &key, const QStringList &value)
{
    store(key, QJsonArray::fromStringList(value));
}

void UserDefaults::setData(const QString &key, const QByteArray &value)
{
    store(key, QString::fromLatin1(value.toBase64()));
}

void UserDefaults::remove(const QString &key)
{
    store(key, std::nullopt);
}

// Only marks the key; the copy is made by the next store(). The value is captured now, or `copy`
// is used when given. A key with no stored value is ignored, as there is nothing to keep.
void UserDefaults::preserveBeforeOverwrite(const QString &key, const std::optional<QJsonValue> &copy)
{
    if (m_stored.contains(key))
        m_preserveKeys.insert(key, copy.value_or(m_stored.value(key)));
}

void UserDefaults::store(const QString &key, const std::optional<QJsonValue> &value)
{
    // take() removes the mark, so only the first write after marking makes a copy. This happens
    // even inside a batch, where the save itself waits.
    if (m_preserveKeys.contains(key))
        preserveValue(key, m_preserveKeys.take(key));
    if (value)
        m_stored.insert(key, *value);
    else
        m_stored.remove(key);
    if (m_batchDepth > 0) {
        m_batchDirty = true;
        return;
    }
    save();
}

// Batches may be nested: two of them take the depth to 2, and only the outer one's end, back at 0,
// saves. The UserDefaults object has to outlive the batch.
UserDefaults::Batch::Batch(UserDefaults &defaults)
    : m_defaults(defaults)
{
    ++m_defaults.m_batchDepth;
}

UserDefaults::Batch::~Batch()
{
    // A batch in which nothing was stored writes nothing.
    if (--m_defaults.m_batchDepth == 0 && m_defaults.m_batchDirty) {
        m_defaults.m_batchDirty = false;
        m_defaults.save();
    }
}

void UserDefaults::preserveValue(const QString &key, const QJsonValue &old)
{
    // Recorded in memory first, so the old value is there even without a path or when the file
    // cannot be written.
    m_preserved.append({key, old});
    if (m_path.isEmpty())
        return;
    const QByteArray bytes = QJsonDocument(QJsonObject{{key, old}}).toJson(QJsonDocument::Indented);
    QString error;
    const QString target = UniqueFile::writeStamped(
        m_path + u'.' + fileNamePart(key) + QStringLiteral(".corrupt-") + timestamp(), QString(), bytes, &error);
    if (target.isEmpty())
        qCWarning(lcDefaults).noquote() << "could not keep the unreadable value of" << key << "aside:" << error;
    else
        qCInfo(lcDefaults).noquote() << "kept the unreadable value of" << key << "as" << target;
}

// Returns true when save() may go on to write at the path: nothing is there, or the old content
// was copied or renamed away. False means the file must be left alone.
bool UserDefaults::moveUnreadableFileAside()
{
    // exists() follows links and is false for a dangling one, so the link itself is tested too.
    const QFileInfo info(m_path);
    if (!info.exists() && !info.isSymLink())
        return true;
    // Only a regular file is copied: opening a FIFO or a device for reading could block.
    if (info.isFile() && !SecureFile::preserveCorrupt(m_path).isEmpty())
        return true;
    // Reached when the entry is no regular file or copying failed. Renaming does not open the
    // file, and QFile::rename() refuses to replace an existing target.
    const QString target = SecureFile::unusedPath(m_path + QStringLiteral(".corrupt-") + timestamp());
    if (QFile::rename(m_path, target))
        return true;
    qCWarning(lcDefaults).noquote() << "the unreadable preferences file could not be kept aside; not overwriting it";
    return false;
}

void UserDefaults::save()
{
    if (m_path.isEmpty() || m_readOnlyErrno != 0)
        return;
    // This attempt replaces a waiting retry; if it fails, setSaveError() starts the full delay
    // again.
    m_retry.stop();
    QString error;
    // The flag is cleared only after the old file was kept, so each later attempt tries that again
    // before anything is overwritten.
    if (m_unreadablePending) {
        if (!moveUnreadableFileAside()) {
            const QString reason = Localization::text("设置文件已损坏，且未能另存副本。");
            setSaveError(reason, reason);
            return;
        }
        m_unreadablePending = false;
    }
    const QByteArray bytes = QJsonDocument(m_stored).toJson(QJsonDocument::Indented);
    // The folder is checked first, and a failure there skips the write; `error` then holds the
    // text of whichever step failed.
    if (!AppPaths::ensurePrivateDirectory(QFileInfo(m_path).absolutePath(), &error)
        || !SecureFile::writeAtomically(m_path, bytes, &error)) {
        qCWarning(lcDefaults).noquote() << "cannot write the preferences file:" << error;
        setSaveError(Localization::format("设置未能保存：%@", error), error);
        return;
    }
    setSaveError(QString(), QString());
}

// An empty message means success. The timer needs no stop in that case because save() has already
// stopped it.
void UserDefaults::setSaveError(const QString &message, const QString &reason)
{
    m_saveReason = reason;
    // Kept trying until it works: the next change tries at once, and this timer when
    // no change comes (the disk freed while nothing is typed).
    if (!message.isEmpty())
        m_retry.start();
    // Repeated retries with the same failure emit no further signal, nor do successful saves in a
    // row. The reason above is updated regardless.
    if (message == m_saveError)
        return;
    m_saveError = message;
    Q_EMIT saveStateChanged();
}
