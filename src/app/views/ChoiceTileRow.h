#pragma once

#include "views/ChoiceTile.h"

#include <QList>
#include <QWidget>

// A row of choice tiles sharing the width equally, one of them selected. A click
// selects its tile and reports its position, also when it was selected already; the
// pickers built on it turn positions into their values.
class ChoiceTileRow : public QWidget {
    Q_OBJECT
public:
    explicit ChoiceTileRow(QWidget *parent = nullptr);

    ChoiceTile *addTile(const QString &title, int glyphSide, ChoiceTile::GlyphPainter glyph);
    QAbstractButton *tile(int index) const { return m_tiles.value(index); }
    int selectedIndex() const { return m_selected; }
    // Marks the tile checked and tells assistive technology which one is chosen.
    void setSelectedIndex(int index);
    // Room for every tile as wide as the widest needs: the tiles share the width equally.
    QSize sizeHint() const override;

Q_SIGNALS:
    void chosenIndex(int index);

private:
    QList<QAbstractButton *> m_tiles;
    int m_selected = -1;
};
