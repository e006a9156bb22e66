/*
 * Gives a clip its label, symbol and colour. of() reduces the item to its capture type and a
 * Markdown flag, and where a Kind is passed on, that flag wins over the type.
 */
#include "appearance/ClipTypeStyle.h"

#include "appearance/SystemColor.h"
#include "clips/ClipItem.h"

ClipTypeStyle::Kind ClipTypeStyle::of(const ClipItem &item)
{
    return Kind{item.captureType(), item.isMarkdown()};
}

QString ClipTypeStyle::label(const Kind &kind)
{
    return kind.markdown ? QStringLiteral("Markdown") : kind.type.title();
}

QString ClipTypeStyle::symbol(CaptureType type)
{
    return type.symbol();
}

QString ClipTypeStyle::symbol(const Kind &kind)
{
    return kind.markdown ? QStringLiteral("text.document") : symbol(kind.type);
}

QColor ClipTypeStyle::tint(const Kind &kind, const QPalette &palette)
{
    return kind.markdown ? SystemColor::color(SystemColor::teal, palette) : SystemColor::secondary(palette);
}
