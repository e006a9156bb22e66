#pragma once

#include <QtGlobal>

class QFrame;
class QWidget;

// A thin horizontal rule between the parts of a panel or window.
class Divider {
public:
    // A rule in `strength` of the text colour (0.12 is a faint one between a panel's
    // sections).
    static QFrame *faint(qreal strength, QWidget *parent = nullptr);
    // A firmer rule, in the palette's mid shade, between a window's parts.
    static QFrame *firm(QWidget *parent = nullptr);
};
