#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// A page background picture for a Word template, read from a file the person chose. The
// bytes go into the template file (as Base64) and into every exported page, so they are
// taken only when they are a picture a page can show: PNG, JPEG, GIF or WebP, at most
// maximumBytes long, that decodes whole within the image limits. Safe to call on any
// thread.
class BackgroundPicture {
public:
    static constexpr qint64 maximumBytes = 8 * 1024 * 1024;

    struct Result {
        std::optional<QByteArray> bytes; // the file's bytes, unchanged
        QString name;                    // the file's name, for display
        QString error;                   // why it was refused, in the interface language
    };

    static Result read(const QString &path);
};
