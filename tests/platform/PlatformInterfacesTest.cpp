#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

// The README's layout names every interface of our desktop layer, so that a reader finds
// the service a feature stands on; one added later is named there too.
TEST(PlatformInterfaces, EveryOneIsNamedInTheReadme)
{
    QFile readme(QStringLiteral(VASTEL_SOURCE_DIR "/README.md"));
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(readme.readAll());
    const QString layer = text.mid(text.indexOf(QStringLiteral("- `src/platform/`")));
    const QString entry = layer.left(layer.indexOf(QStringLiteral("\n- `src/plugins/`")));
    const QStringList headers = QDir(QStringLiteral(VASTEL_SOURCE_DIR "/src/platform")).entryList({QStringLiteral("*.h")}, QDir::Files);
    ASSERT_GE(headers.size(), 10);
    for (const QString &header : headers) {
        const QString type = header.chopped(2);
        EXPECT_TRUE(entry.contains(u'`' + type + u'`')) << type.toStdString();
    }
}
