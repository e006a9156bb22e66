#pragma once

#include <QString>

// Interface texts that name a count of things: the English table gives such a text one
// form for 1 and one for every other count ("%@ clip", "%@ clips", as Qt's numerus forms),
// the Chinese key serves every count. Localization::format() with a number looks texts up
// here; a text with several placeholders is looked up here and then substituted.
class CountedText {
public:
    // The text for `count` things in the interface language; a text with one form for
    // every count is found as Localization::text() finds it.
    static QString text(const char *chineseKey, qint64 count);
};
