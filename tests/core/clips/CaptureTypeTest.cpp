#include "clips/CaptureType.h"

#include <QSet>

#include <gtest/gtest.h>

TEST(CaptureType, RawValuesTitlesAndOrder)
{
    const QStringList raw{QStringLiteral("text"), QStringLiteral("link"), QStringLiteral("image"),
                          QStringLiteral("video"), QStringLiteral("pdf"), QStringLiteral("files"),
                          QStringLiteral("audio")};
    const QStringList titles{QStringLiteral("文本"), QStringLiteral("链接"), QStringLiteral("图片"),
                             QStringLiteral("视频"), QStringLiteral("PDF"), QStringLiteral("文件"),
                             QStringLiteral("音频")};
    ASSERT_EQ(CaptureType::allCases().size(), size_t(raw.size()));
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const CaptureType type = CaptureType::allCases()[i];
        EXPECT_EQ(type.rawValue(), raw[i]);
        EXPECT_EQ(type.title(), titles[i]);
        EXPECT_EQ(CaptureType::fromRawValue(raw[i]), type);
    }
    for (const char *unknown : {"Text", "", "links", "file"})
        EXPECT_FALSE(CaptureType::fromRawValue(QString::fromLatin1(unknown)).has_value()) << unknown;

    const QSet<CaptureType> chosen{CaptureType::text, CaptureType::image, CaptureType::text};
    EXPECT_EQ(chosen.size(), 2);
    EXPECT_TRUE(chosen.contains(CaptureType::image));
    EXPECT_FALSE(chosen.contains(CaptureType::pdf));
}

TEST(CaptureType, FileIsClassifiedByItsNameAlone)
{
    struct Case { const char *path; CaptureType expected; };
    const Case cases[] = {
        {"/docs/report.pdf", CaptureType::pdf},
        {"/docs/REPORT.PDF", CaptureType::pdf},
        {"/pics/a.png", CaptureType::image},
        {"/pics/a.JPG", CaptureType::image},
        {"/pics/a.heic", CaptureType::image},
        {"/pics/vector.svg", CaptureType::image},
        {"/films/clip.mov", CaptureType::video},
        {"/films/clip.mp4", CaptureType::video},
        {"/music/song.mp3", CaptureType::audio},
        {"/music/song.flac", CaptureType::audio},
        {"/music/song.m4a", CaptureType::audio},
        {"/docs/letter.docx", CaptureType::files},
        {"/docs/notes.txt", CaptureType::files},
        {"/docs/archive.tar.gz", CaptureType::files},
        {"/docs/README", CaptureType::files},
        {"/odd/name.unknownextension", CaptureType::files},
        {"/folder.png/inside", CaptureType::files},
        {"/folder.png", CaptureType::image},
        {"", CaptureType::files},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CaptureType::file(QString::fromUtf8(c.path)), c.expected) << c.path;
}

TEST(CaptureType, IsLinkAcceptsOneWebOrMailLink)
{
    struct Case { QString text; bool expected; };
    const Case cases[] = {
        {QStringLiteral("https://example.com"), true},
        {QStringLiteral("http://example.com/path?q=1#top"), true},
        {QStringLiteral("HTTPS://EXAMPLE.COM"), true},
        {QStringLiteral("  mailto:someone@example.com \n"), true},
        {QStringLiteral("https://zh.wikipedia.org/wiki/中文"), true},
        {QStringLiteral("https://"), false},
        {QStringLiteral("https:///path-only"), false},
        {QStringLiteral("mailto:"), false},
        {QStringLiteral("see https://example.com"), false},
        {QStringLiteral("https://a.example\nhttps://b.example"), false},
        {QStringLiteral("file:///etc/hosts"), false},
        {QStringLiteral("ftp://example.com/file"), false},
        {QStringLiteral("example.com"), false},
        {QStringLiteral("javascript:alert(1)"), false},
        {QString(), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CaptureType::isLink(c.text), c.expected) << c.text.toStdString();
}
