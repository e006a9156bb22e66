#pragma once

#include <QObject>
#include <QString>

// A one-line field takes at most its length limit (Qt's 32,767 characters unless a field
// sets its own): a longer paste was cut there and a key typed at the limit did nothing,
// both without a word, so that a 2 MB text pasted into a group's name or a template's
// footer lost most of itself unseen. Every line field of the program now says so where the
// user is looking, under the field: what it takes, and that the rest did not go in.
// Installed once on the application; main thread only.
class LineLengthNotice final : public QObject {
    Q_OBJECT
public:
    static void install();
    // What a field that takes `limit` characters says when more would not go in.
    static QString message(int limit);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
};
