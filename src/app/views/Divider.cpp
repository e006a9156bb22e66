#include "views/Divider.h"

#include "appearance/SystemColor.h"

#include <QFrame>

namespace {
QFrame *rule(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    return line;
}
} // namespace

QFrame *Divider::faint(qreal strength, QWidget *parent)
{
    QFrame *line = rule(parent);
    QPalette palette = line->palette();
    palette.setColor(QPalette::WindowText, SystemColor::faded(SystemColor::primary(palette), strength));
    line->setPalette(palette);
    return line;
}

QFrame *Divider::firm(QWidget *parent)
{
    QFrame *line = rule(parent);
    line->setForegroundRole(QPalette::Mid);
    return line;
}
