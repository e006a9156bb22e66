#pragma once

#include <QIconEngine>
#include <QPalette>
#include <QString>

// Draws a symbol for QIcon in the application palette's colour at the moment it is
// asked for, so a menu or button made in one appearance still shows its symbol after a
// change between light and dark. See SymbolIcon::icon().
class SymbolIconEngine final : public QIconEngine {
public:
    // Where the icon is shown: styles draw an active (hovered) menu entry on the highlight,
    // but an active (hovered or focused) button on its own face.
    enum class Place { widget, menu };

    SymbolIconEngine(const QString &symbol, QPalette::ColorRole role, Place place);

    // The colour for an icon mode: the role's colour, the highlighted-text colour for a
    // selected icon (and an active one in a menu), the disabled group's colour for a
    // disabled one.
    static QColor colour(const QPalette &palette, QPalette::ColorRole role, QIcon::Mode mode, Place place);

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QIconEngine *clone() const override;
    QString key() const override;
    QString iconName() override;
    bool isNull() override;

private:
    QString m_symbol;
    QPalette::ColorRole m_role;
    Place m_place;
};
