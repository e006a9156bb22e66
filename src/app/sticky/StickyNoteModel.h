#pragma once

#include "settings/StickyNote.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QUuid>

#include <optional>

// One open note, shared by the controller and the note's views: the stored record with
// its defaults filled in (first palette colour, 13-point regular text, floating,
// opaque). Every change of a shown field emits changed(), and the views restyle.
// Main thread only.
class StickyNoteModel final : public QObject {
    Q_OBJECT
public:
    static constexpr double defaultFontSize = 13.0;

    explicit StickyNoteModel(const StickyNote &note, QObject *parent = nullptr);

    // The record as it is stored again: every field with its current value.
    StickyNote note() const;

    const QUuid id;
    const QDateTime createdAt;
    const QString source;

    // Where the panel stands, as "x,y,width,height"; none until the panel has been
    // placed or moved.
    std::optional<QString> frame() const { return m_frame; }
    void setFrame(const std::optional<QString> &frame) { m_frame = frame; }

    QString text() const { return m_text; }
    void setText(const QString &text);
    qint64 colorIndex() const { return m_colorIndex; }
    void setColorIndex(qint64 index);
    double fontSize() const { return m_fontSize; }
    void setFontSize(double size);
    bool bold() const { return m_bold; }
    void setBold(bool on);
    bool italic() const { return m_italic; }
    void setItalic(bool on);
    bool underline() const { return m_underline; }
    void setUnderline(bool on);
    bool strikethrough() const { return m_strikethrough; }
    void setStrikethrough(bool on);
    bool floating() const { return m_floating; }
    void setFloating(bool on);
    bool translucent() const { return m_translucent; }
    void setTranslucent(bool on);

Q_SIGNALS:
    void changed();

private:
    template <typename T>
    void assign(T &member, const T &value);

    std::optional<QString> m_frame;
    QString m_text;
    qint64 m_colorIndex = 0;
    double m_fontSize = defaultFontSize;
    bool m_bold = false;
    bool m_italic = false;
    bool m_underline = false;
    bool m_strikethrough = false;
    bool m_floating = true;
    bool m_translucent = false;
};
