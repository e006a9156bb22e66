/*
 * Converts UUIDs to and from one fixed text form, refusing the other forms that QUuid would read,
 * such as braces.
 */
#include "support/UuidText.h"

QString UuidText::toString(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

std::optional<QUuid> UuidText::parse(const QString &text)
{
    if (text.size() != 36)
        return std::nullopt;
    const QUuid id = QUuid::fromString(text);
    // fromString() answers bad text with a null UUID, so null counts only when the text spells it
    // out.
    if (id.isNull() && text != QStringLiteral("00000000-0000-0000-0000-000000000000"))
        return std::nullopt;
    return id;
}
