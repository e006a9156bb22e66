#pragma once

#include <QStringList>
#include <QWidget>

// The small floating box of one toast: an icon and at most three lines of text on a
// translucent rounded background, with a transparent margin around it. It never takes
// the keyboard and lets clicks through.
class ToastPanel final : public QWidget {
    Q_OBJECT
public:
    static constexpr int margin = 12;
    static constexpr int horizontalInset = 18;
    static constexpr int verticalInset = 13;
    static constexpr int spacing = 10;
    static constexpr int maximumBoxWidth = 490;
    static constexpr int maximumLines = 3;
    static constexpr int cornerRadius = 13;

    // Without `translucent` drawing the transparent margin comes out black, so the
    // panel cuts its shape out instead.
    ToastPanel(const QString &message, bool error, bool translucent, QWidget *parent = nullptr);

    QString message() const { return m_message; }
    bool isError() const { return m_error; }
    // The lines as drawn: wrapped at the box width, the third one cut with an ellipsis
    // when the message needs more.
    QStringList lines() const { return m_lines; }
    // The rounded box inside the transparent margin.
    QRect boxRect() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void layoutText();
    int iconSize() const;

    QString m_message;
    bool m_error = false;
    QFont m_textFont;
    QStringList m_lines;
    int m_textWidth = 0;
};
