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
    // From the palette the rule is in, again after a switch between light and dark.
    SystemColor::tint(line, QPalette::WindowText,
                      [strength](const QPalette &palette) { return SystemColor::faded(SystemColor::primary(palette), strength); });
    return line;
}

QFrame *Divider::firm(QWidget *parent)
{
    QFrame *line = rule(parent);
    line->setForegroundRole(QPalette::Mid);
    return line;
}
