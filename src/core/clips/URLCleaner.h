#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Finds the web links in a text, makes each an absolute http(s) address and strips the
// tracking parameters that share buttons, ad networks and social apps append, so that
// a link can be passed on bare. Pure and stateless; safe on any thread.
class URLCleaner {
public:
    // One link candidate: where it lies in the text (UTF-16 units) and its text.
    struct Hit {
        qsizetype location = 0;
        qsizetype length = 0;
        QString text;
    };

    // The cleaned links of the text, one per line in order of first appearance, or
    // nothing when it holds no usable link.
    static std::optional<QString> cleanedText(const std::optional<QString> &text);
    // The distinct cleaned links of the text, in order of first appearance.
    static QStringList cleanedURLs(const QString &text);
    // One candidate normalised and stripped of tracking items; nothing when it is not
    // a plausible http(s) link.
    static std::optional<QString> clean(const QString &candidate);
    // Whether cleaning would change the text (beyond surrounding white space).
    static bool needsCleaning(const std::optional<QString> &text);

    // The building blocks of the above, public so that each rule can be checked alone.
    static QStringList candidates(const QString &text);
    static QString trimmingSentencePunctuation(const QString &text);
    static bool isPlausibleHost(const QString &host);
    // `item` is one raw query item as written ("utm_source=news"), never decoded.
    static bool isTrackingParameter(const QString &item);
};
