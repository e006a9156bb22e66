/*
 * Picks a clipboard role by the caller's order of preference, not the owner's order of types.
 */
#include "platform/Pasteboard.h"

const QString Pasteboard::kdePasswordManagerHint = QStringLiteral("x-kde-passwordManagerHint");

std::optional<Pasteboard::Type> Pasteboard::availableType(std::initializer_list<Type> roles)
{
    for (Type role : roles) {
        if (offers(role))
            return role;
    }
    return std::nullopt;
}
