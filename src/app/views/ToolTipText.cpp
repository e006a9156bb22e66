/*
 * Shortens a long text for a tooltip and adds the ellipsis when something was cut.
 */
#include "views/ToolTipText.h"

#include "support/TextCut.h"

QString ToolTipText::of(const QString &text)
{
    if (text.size() <= maximumCharacters)
        return text;
    const QString cut = TextCut::prefix(text, maximumCharacters, maximumCharacters);
    return cut.size() == text.size() ? text : TextCut::ellipsized(cut);
}
