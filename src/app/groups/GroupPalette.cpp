/*
 * Maps a group colour to a fixed RGB value that does not follow the palette.
 */
#include "groups/GroupPalette.h"

QColor GroupPalette::color(GroupColor color)
{
    switch (color) {
    case GroupColor::red: return QColor(0xff, 0x3b, 0x30);
    case GroupColor::orange: return QColor(0xff, 0x95, 0x00);
    case GroupColor::yellow: return QColor(0xff, 0xcc, 0x00);
    case GroupColor::green: return QColor(0x34, 0xc7, 0x59);
    case GroupColor::purple: return QColor(0xaf, 0x52, 0xde);
    case GroupColor::gray: return QColor(0x8e, 0x8e, 0x93);
    case GroupColor::blue: return QColor(0x00, 0x7a, 0xff);
    }
    // A value that matches no case gets the same colour as blue.
    return QColor(0x00, 0x7a, 0xff);
}
