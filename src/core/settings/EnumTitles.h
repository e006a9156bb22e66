#pragma once

#include "settings/Localization.h"
#include "support/EnumCases.h"

// The shown form of an enumeration's cases, in the current interface language.
// The title in the current interface language; empty for types without titles.
template <HasEnumCases E>
QString title(E value)
{
    const EnumCase<E> *c = enumCase(value);
    return c && c->title ? Localization::text(c->title) : QString();
}

template <HasEnumCases E>
QString summary(E value)
{
    const EnumCase<E> *c = enumCase(value);
    return c && c->summary ? Localization::text(c->summary) : QString();
}
