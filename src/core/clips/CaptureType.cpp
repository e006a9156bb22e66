/*
 * Sorts captured content into seven types and gives each a fixed name, a title for the user and a
 * symbol name. file() judges a path by its name and isLink() judges a text by its form; neither
 * opens the file nor contacts the address. rawValue() does not depend on the interface language
 * and is what fromRawValue() reads back, while title() can change with the language and must not
 * be used to identify a type.
 */
#include "clips/CaptureType.h"

#include "settings/Localization.h"

#include <QFileInfo>
#include <QMimeDatabase>
#include <QUrl>

// fromRawValue() finds only what is listed here, so a new type needs an entry, a larger array size
// and a case in each switch below.
const std::array<CaptureType, 7> &CaptureType::allCases()
{
    static const std::array<CaptureType, 7> cases = {
        CaptureType::text, CaptureType::link, CaptureType::image, CaptureType::video,
        CaptureType::pdf, CaptureType::files, CaptureType::audio,
    };
    return cases;
}

QString CaptureType::rawValue() const
{
    switch (m_value) {
    case text: return QStringLiteral("text");
    case link: return QStringLiteral("link");
    case image: return QStringLiteral("image");
    case video: return QStringLiteral("video");
    case pdf: return QStringLiteral("pdf");
    case files: return QStringLiteral("files");
    case audio: return QStringLiteral("audio");
    }
    return {};
}

std::optional<CaptureType> CaptureType::fromRawValue(const QString &raw)
{
    for (CaptureType type : allCases()) {
        // The comparison is exact: "pdf" is found, "PDF" is not.
        if (type.rawValue() == raw)
            return type;
    }
    return std::nullopt;
}

QString CaptureType::title() const
{
    switch (m_value) {
    case text: return Localization::text("文本");
    case link: return Localization::text("链接");
    case image: return Localization::text("图片");
    case video: return Localization::text("视频");
    case pdf: return QStringLiteral("PDF");
    case files: return Localization::text("文件");
    case audio: return Localization::text("音频");
    }
    return {};
}

QString CaptureType::symbol() const
{
    switch (m_value) {
    case text: return QStringLiteral("text.alignleft");
    case link: return QStringLiteral("link");
    case image: return QStringLiteral("photo");
    case video: return QStringLiteral("play.rectangle");
    case pdf: return QStringLiteral("doc.richtext");
    case files: return QStringLiteral("doc.on.doc");
    case audio: return QStringLiteral("music.note");
    }
    return {};
}

CaptureType CaptureType::file(const QString &path)
{
    // The last path component decides; a dot in a folder name above it does not.
    const QString name = QFileInfo(path).fileName();
    // A path that ends in a slash has an empty file name and also ends here.
    if (!name.contains(QLatin1Char('.')))
        return files;
    // The freedesktop MIME database's glob table stands in for a uniform type
    // database: matching by name only, so the file is never read.
    const QMimeDatabase database;
    const QMimeType mime = database.mimeTypeForFile(name, QMimeDatabase::MatchExtension);
    // The default type, application/octet-stream, is what the database gives for a name it does
    // not know, so an unknown extension counts as a plain file.
    if (!mime.isValid() || mime.isDefault())
        return files;
    // inherits() also accepts types derived from PDF. It comes before the families, so such a type
    // stays a PDF whatever else it descends from.
    if (mime.inherits(QStringLiteral("application/pdf")))
        return pdf;
    const auto family = [&mime](const char *prefix) {
        if (mime.name().startsWith(QLatin1String(prefix)))
            return true;
        // The ancestors are searched because a type named "application/..." can still descend from
        // an image, video or audio type.
        const QStringList parents = mime.allAncestors();
        return std::any_of(parents.begin(), parents.end(),
                           [prefix](const QString &p) { return p.startsWith(QLatin1String(prefix)); });
    };
    // The order decides for a type that belongs to two families: image wins over video, and video
    // over audio.
    if (family("image/"))
        return image;
    if (family("video/"))
        return video;
    if (family("audio/"))
        return audio;
    return files;
}

bool CaptureType::isLink(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return false;
    // The whole text must be the link: white space around it is forgiven, but a sentence that
    // contains an address is not a link.
    for (const QChar c : trimmed) {
        if (c.isSpace())
            return false;
    }
    // Strict mode refuses malformed input instead of repairing it. An address typed without its
    // scheme fails the next test.
    const QUrl url(trimmed, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return !url.host().isEmpty();
    // A mailto address has no host; the recipient is its path, so a bare "mailto:" is refused.
    // Schemes other than these three, such as ftp or file, are not links.
    if (scheme == QLatin1String("mailto"))
        return !url.path().isEmpty();
    return false;
}
