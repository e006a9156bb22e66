/*
 * Maps error numbers to messages in the interface language. wordsFor picks a Chinese source string
 * that doubles as the translation key, ownWords looks it up, and fromErrno wraps the system's text
 * in a general sentence when there is no key.
 */
#include "support/FileErrorText.h"

#include <QCoreApplication>

#include <cerrno>
#include <cstring>

namespace {
// Must equal the context written in each QT_TRANSLATE_NOOP: the macro only marks a literal for
// extraction, while the lookup at run time uses this one. If they differ, the Chinese source text
// is shown in every language.
const char *const context = "Vastel";

// The key for an error number, or nothing for numbers a user cannot act on by name.
const char *wordsFor(int code)
{
    switch (code) {
    case ENOSPC: return QT_TRANSLATE_NOOP("Vastel", "磁盘空间不足");
    case EDQUOT: return QT_TRANSLATE_NOOP("Vastel", "已超出磁盘配额");
    case EROFS: return QT_TRANSLATE_NOOP("Vastel", "磁盘是只读的");
    case EACCES:
    case EPERM: return QT_TRANSLATE_NOOP("Vastel", "没有权限访问该位置");
    case ENOENT: return QT_TRANSLATE_NOOP("Vastel", "文件或文件夹不存在");
    case ENOTDIR: return QT_TRANSLATE_NOOP("Vastel", "路径中有一项不是文件夹");
    case EISDIR: return QT_TRANSLATE_NOOP("Vastel", "同名的文件夹占了文件的位置");
    case ENAMETOOLONG: return QT_TRANSLATE_NOOP("Vastel", "文件名或路径过长");
    case EEXIST: return QT_TRANSLATE_NOOP("Vastel", "文件已存在");
    case EFBIG: return QT_TRANSLATE_NOOP("Vastel", "文件超出了文件系统允许的大小");
    case EIO: return QT_TRANSLATE_NOOP("Vastel", "磁盘读写出错");
    case EMFILE:
    case ENFILE: return QT_TRANSLATE_NOOP("Vastel", "打开的文件过多");
    case EBUSY:
    case ETXTBSY: return QT_TRANSLATE_NOOP("Vastel", "文件正被占用");
    case ELOOP: return QT_TRANSLATE_NOOP("Vastel", "路径中的符号链接过多");
    case EXDEV: return QT_TRANSLATE_NOOP("Vastel", "无法在不同磁盘之间移动文件");
    default: return nullptr;
    }
}
} // namespace

std::optional<QString> FileErrorText::ownWords(int code)
{
    if (const char *key = wordsFor(code))
        return QCoreApplication::translate(context, key);
    return std::nullopt;
}

QString FileErrorText::notARegularFile()
{
    return QCoreApplication::translate(context, QT_TRANSLATE_NOOP("Vastel", "不是普通文件"));
}

QString FileErrorText::tooLarge()
{
    return QCoreApplication::translate(context, QT_TRANSLATE_NOOP("Vastel", "文件过大"));
}

QString FileErrorText::fromErrno(int code)
{
    if (std::optional<QString> words = ownWords(code))
        return *words;
    // The placeholder is filled after the lookup because the key has to be a constant text. A
    // translation must keep "%@", or the system's reason is lost.
    return QCoreApplication::translate(context, QT_TRANSLATE_NOOP("Vastel", "文件操作失败（%@）"))
        .replace(QLatin1String("%@"), QString::fromLocal8Bit(std::strerror(code)));
}
