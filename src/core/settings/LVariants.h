#pragma once

#include <QString>
#include <QStringList>

// Every localisation of a text key: the current interface language's text first, then
// the key's text in each shipped language (the Chinese source included), and always
// the key itself. Used to recognise built-in names that were stored in whatever
// language the interface had at the time. Entries may repeat; callers test membership.
QStringList LVariants(const QString &key);
