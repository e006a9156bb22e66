/*
 * Hands the bytes to TemporaryFile::replaceFile and words a nonzero error number for the user;
 * `error` is untouched on success.
 */
#include "support/DocumentFile.h"

#include "support/FileErrorText.h"
#include "support/TemporaryFile.h"

bool DocumentFile::write(const QString &path, const QByteArray &bytes, QString *error)
{
    const int code = TemporaryFile::replaceFile(path, bytes, std::nullopt);
    if (code != 0 && error)
        *error = FileErrorText::fromErrno(code);
    return code == 0;
}
