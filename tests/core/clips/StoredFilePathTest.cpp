#include "clips/StoredFilePath.h"

#include <gtest/gtest.h>

// A copied file's name kept byte for byte: UTF-8 names as the plain paths stored clips
// have always held, other bytes as a file URL that gives them back.
TEST(StoredFilePath, EveryNameComesBackAsItsBytes)
{
    struct Case {
        const char *what;
        QByteArray offered; // the URL as a file manager offers it
        QByteArray bytes;   // the file's name on disk
        bool plain;         // stored as a plain path
    } cases[] = {
        {"ASCII", "file:///tmp/report.pdf", "/tmp/report.pdf", true},
        {"a space", "file:///tmp/a%20b.txt", "/tmp/a b.txt", true},
        {"UTF-8", "file:///home/u/%E4%BD%A0%E5%A5%BD.txt", "/home/u/\xE4\xBD\xA0\xE5\xA5\xBD.txt", true},
        {"Latin-1", "file:///tmp/caf%E9.txt", "/tmp/caf\xE9.txt", false},
        {"a cut UTF-8 sequence and a space", "file:///tmp/x%E4%BD%20y", "/tmp/x\xE4\xBD y", false},
        {"a percent sign and a byte", "file:///tmp/100%25%FF", "/tmp/100%\xFF", false},
    };
    for (const Case &c : cases) {
        const QString stored = StoredFilePath::fromURL(QUrl::fromEncoded(c.offered, QUrl::StrictMode));
        EXPECT_EQ(stored.startsWith(QLatin1Char('/')), c.plain) << c.what << ": " << stored.toStdString();
        EXPECT_EQ(StoredFilePath::nativePath(stored), c.bytes) << c.what;
        EXPECT_EQ(StoredFilePath::toURL(stored).toEncoded(), c.offered) << c.what;
        EXPECT_EQ(StoredFilePath::shown(stored), QString::fromUtf8(c.bytes)) << c.what;
    }
}
