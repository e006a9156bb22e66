/*
 * Resolves font family names to fonts the system has, and sets every font up alike for layout.
 * availableFamily() decides which installed family a name stands for and remembers it; named()
 * builds on that answer, while code() and system() ask the platform for its own fonts. All three
 * font makers end in sized(), so size, hinting and kerning agree.
 */
#include "export/PageFonts.h"

#include <QFontDatabase>
#include <QHash>
#include <QImage>
#include <QMutex>

namespace {
// Adobe's names of the Source Han typefaces and Google's of the same fonts.
const QHash<QString, QString> &otherNames()
{
    static const QHash<QString, QString> names {
        {QStringLiteral("Source Han Serif SC"), QStringLiteral("Noto Serif CJK SC")},
        {QStringLiteral("Source Han Serif TC"), QStringLiteral("Noto Serif CJK TC")},
        {QStringLiteral("Source Han Sans SC"), QStringLiteral("Noto Sans CJK SC")},
        {QStringLiteral("Source Han Sans TC"), QStringLiteral("Noto Sans CJK TC")},
        {QStringLiteral("Noto Serif CJK SC"), QStringLiteral("Source Han Serif SC")},
        {QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Source Han Sans SC")},
    };
    return names;
}

QFont sized(QFont font, double size)
{
    font.setPointSizeF(size);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(true);
    return font;
}
} // namespace

QString PageFonts::availableFamily(const QString &family)
{
    static QMutex mutex;
    static QHash<QString, QString> found;
    // Held through lookup, query and insert, since all threads share the one hash.
    const QMutexLocker lock(&mutex);
    const auto cached = found.constFind(family);
    if (cached != found.constEnd())
        return *cached;
    // Stays empty when neither name is installed. That answer is cached too, so a missing family
    // is looked for once in the life of the process.
    QString result;
    if (!family.isEmpty()) {
        if (QFontDatabase::hasFamily(family))
            result = family;
        else if (const QString other = otherNames().value(family); !other.isEmpty() && QFontDatabase::hasFamily(other))
            result = other;
    }
    found.insert(family, result);
    return result;
}

QFont PageFonts::named(const QString &family, double size, bool bold)
{
    const QString available = availableFamily(family);
    QFont font = available.isEmpty() ? QFontDatabase::systemFont(QFontDatabase::GeneralFont) : QFont(available);
    // The fallback font is only DemiBold when bold is asked for; a family that was found gets its
    // full Bold.
    font.setWeight(bold ? (available.isEmpty() ? QFont::DemiBold : QFont::Bold) : QFont::Normal);
    return sized(font, size);
}

QFont PageFonts::code(double size)
{
    return sized(QFontDatabase::systemFont(QFontDatabase::FixedFont), size);
}

QFont PageFonts::system(double size)
{
    return sized(QFontDatabase::systemFont(QFontDatabase::GeneralFont), size);
}

QPaintDevice *PageFonts::layoutDevice()
{
    // Built by the lambda on the first call; C++ makes the initialisation of a local static
    // thread-safe.
    static QImage device = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        return image;
    }();
    return &device;
}
