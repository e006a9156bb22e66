/*
 * Derives the text that tells one editing target from another.
 */
#include "groups/GroupEditTarget.h"

#include "support/UuidText.h"

QString GroupEditTarget::id() const
{
    return m_group ? UuidText::toString(m_group->id) : QStringLiteral("create");
}
