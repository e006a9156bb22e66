#pragma once

#include "text/SplitGranularity.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Cuts a text into pieces (words, characters or sentences) for the word splitter's
// chips, and joins chosen pieces back into one text. Boundaries come from ICU's break
// iterators: words and sentences by Unicode's rules with ICU's dictionaries for
// Chinese, Japanese and Thai, characters as extended grapheme clusters.
//
// A character's class is that of its first code point: white space (Unicode
// White_Space), punctuation (general categories Pc, Pd, Ps, Pe, Pi, Pf, Po; so "+",
// "$", "=" and "~" are not punctuation), and, for joining, a word character: exactly
// one code point in A-Z, a-z or 0-9.
//
// Stateless and pure; safe on any thread.
class TextSplitter {
public:
    // One list of pieces per line of the text, in order. Lines end at a line feed or a
    // carriage return and line feed; an empty line, or one whose pieces are all
    // filtered away, gives no section.
    static QList<QStringList> sections(const QString &text, SplitGranularity granularity, bool keepPunctuation);

    // The pieces in order, with one space between two pieces only where a word
    // character follows a word character or punctuation ("Hello world", "Hi, there",
    // but "你好world" and "Hi!"); empty pieces are skipped.
    static QString joined(const QStringList &pieces);

    // The ICU locale used to cut a line, chosen by the script most of its letters are
    // written in: Han "zh_Hans_CN", Han with a fair share of kana "ja_JP", Thai "th_TH";
    // none (ICU's root rules) for any other script.
    static std::optional<QString> localeFor(const QString &text);
};
