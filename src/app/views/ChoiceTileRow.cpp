/*
 * Lays tiles side by side with equal stretch and keeps one selection across them. A click goes
 * through setSelectedIndex() first and is then announced by chosenIndex(), so a listener already
 * sees the new selection.
 */
#include "views/ChoiceTileRow.h"

#include "settings/Localization.h"

#include <QHBoxLayout>

#include <algorithm>

ChoiceTileRow::ChoiceTileRow(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
}

ChoiceTile *ChoiceTileRow::addTile(const QString &title, int glyphSide, ChoiceTile::GlyphPainter glyph)
{
    auto *tile = new ChoiceTile(title, glyphSide, std::move(glyph), this);
    const int index = int(m_tiles.size());
    connect(tile, &QAbstractButton::clicked, this, [this, index] {
        // A checkable button flips itself on a click, so clicking the selected tile would uncheck
        // it; this sets it again.
        setSelectedIndex(index);
        Q_EMIT chosenIndex(index);
    });
    static_cast<QHBoxLayout *>(layout())->addWidget(tile, 1);
    m_tiles.append(tile);
    return tile;
}

QSize ChoiceTileRow::sizeHint() const
{
    int widest = 0;
    for (const QAbstractButton *tile : m_tiles)
        widest = std::max(widest, tile->sizeHint().width());
    // Three tiles with a widest of 100 need 300 + 2 * 8 = 316; the max keeps an empty row from
    // counting a negative gap.
    const int gaps = std::max(0, int(m_tiles.size()) - 1) * layout()->spacing();
    return {widest * int(m_tiles.size()) + gaps, ChoiceTile::tileHeight};
}

void ChoiceTileRow::setSelectedIndex(int index)
{
    m_selected = index;
    for (int i = 0; i < m_tiles.size(); ++i) {
        m_tiles[i]->setChecked(i == index);
        m_tiles[i]->setAccessibleDescription(Localization::text(i == index ? "已选择" : "未选择"));
        m_tiles[i]->update();
    }
}
