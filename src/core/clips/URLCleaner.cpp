/*
 * Turns running text into a list of distinct http(s) links without their tracking items.
 * candidates() runs three regular expressions over the text and settles their overlaps. clean()
 * then takes one candidate at a time: it trims it, splits it with parseUri(), checks scheme and
 * host, filters the query items and puts the rest back together as written. cleanedURLs() drops
 * duplicates, and cleanedText() and needsCleaning() build on its list. The only shared state is
 * the rule table, built on first use and only read afterwards.
 */
#include "clips/URLCleaner.h"

#include <QRegularExpression>
#include <QSet>
#include <QTextBoundaryFinder>
#include <QUrl>

#include <algorithm>
#include <cctype>

namespace {

// Characters that end a link found in running text: CJK punctuation, full-width forms
// and ideographs are never part of a link that someone pasted into a sentence, so a
// Chinese word glued to the link stays out of it.
const QString stopCharacters = QStringLiteral(
    "\\s<>\"\\x{2026}\\x{00B7}\\x{2E80}-\\x{303F}\\x{3040}-\\x{9FFF}\\x{AC00}-\\x{D7AF}"
    "\\x{F900}-\\x{FAFF}\\x{FE30}-\\x{FE4F}\\x{FF00}-\\x{FFEF}");

// Top-level domains that a bare name must end in to count as a link ("example.com/a"),
// so that file names such as "notes.txt" or abbreviations are not taken for hosts.
const QString bareDomainSuffixes = QStringLiteral(
    "com|net|org|edu|gov|mil|int|info|biz|name|pro|io|co|ai|app|dev|me|tv|cc|xyz|top|site|"
    "online|tech|store|shop|blog|cloud|link|live|news|wiki|cn|hk|tw|mo|jp|kr|sg|uk|us|ca|au|"
    "nz|de|fr|it|es|nl|se|no|fi|dk|ch|at|be|pl|ru|ua|in|br|mx|ar|eu|ly|gl|gg|im|to|fm|so");

// The expressions and word lists behind candidates(), trimmingSentencePunctuation() and
// isTrackingParameter(). Names, prefixes and values must be entered in lower case, because the
// lookup lower-cases the item first and an upper-case entry would never match.
struct LinkRules {
    // Our link detector: absolute links with a scheme (also written with a full-width
    // colon), and bare domain names with a well-known suffix.
    QRegularExpression schemeLinks;
    QRegularExpression bareDomains;
    // The plain pattern that finds every http(s) and www. link as one run of non-space.
    QRegularExpression pattern;
    QSet<QString> trackingNames;
    QSet<QString> keptNames;
    QStringList trackingPrefixes;
    // Compared with an item's value whatever its name: "x=copy_link" goes although "x" is in no
    // list.
    QSet<QString> shareLinkValues;
    QString sentencePunctuation;

    LinkRules()
        : schemeLinks(QStringLiteral("(?i)\\b(?:https?|ftp)[:\\x{FF1A}]//[^") + stopCharacters
                      + QStringLiteral("]+"))
        , bareDomains(QStringLiteral("(?i)(?<![\\p{L}\\p{N}_@./:-])(?:[a-z0-9](?:[a-z0-9-]{0,61}[a-z0-9])?\\.)+(?:")
                      + bareDomainSuffixes
                      + QStringLiteral(")(?![\\p{L}\\p{N}_-])(?!\\.[\\p{L}\\p{N}])(?::[0-9]{1,5})?(?:[/?#][^") + stopCharacters
                      + QStringLiteral("]*)?"))
        , pattern(QStringLiteral("(?i)(?:https?://|www\\.)\\S+"))
        , trackingNames({
              QStringLiteral("gclid"), QStringLiteral("fbclid"), QStringLiteral("msclkid"),
              QStringLiteral("twclid"), QStringLiteral("yclid"), QStringLiteral("ttclid"),
              QStringLiteral("dclid"), QStringLiteral("igshid"), QStringLiteral("gbraid"),
              QStringLiteral("wbraid"), QStringLiteral("mc_cid"), QStringLiteral("mc_eid"),
              QStringLiteral("_ga"), QStringLiteral("_gl"), QStringLiteral("wt_mc"),
              QStringLiteral("os_ele"), QStringLiteral("at_medium"), QStringLiteral("at_campaign"),
              QStringLiteral("si"), QStringLiteral("feature"), QStringLiteral("scm"),
              QStringLiteral("spm"), QStringLiteral("spm_id_from"), QStringLiteral("from_spmid"),
              QStringLiteral("from"), QStringLiteral("fromsource"), QStringLiteral("source"),
              QStringLiteral("src"), QStringLiteral("ref"), QStringLiteral("referer"),
              QStringLiteral("referrer"), QStringLiteral("origin"), QStringLiteral("seid"),
              QStringLiteral("isappinstalled"), QStringLiteral("scene"), QStringLiteral("wx_header"),
              QStringLiteral("sharer_shareinfo"), QStringLiteral("sharer_shareinfo_first"),
              QStringLiteral("vd_source"), QStringLiteral("buvid"), QStringLiteral("buvid3"),
              QStringLiteral("buvid4"), QStringLiteral("unique_k"), QStringLiteral("up_id"),
              QStringLiteral("xsec_token"), QStringLiteral("xsec_source"), QStringLiteral("xsec_from"),
              QStringLiteral("apk"), QStringLiteral("apptime"), QStringLiteral("app_platform"),
              QStringLiteral("author_share"), QStringLiteral("iid"), QStringLiteral("tt_from"),
              QStringLiteral("gd_ext"), QStringLiteral("gd_device"), QStringLiteral("seeder"),
              QStringLiteral("timestamp"), QStringLiteral("abtest"), QStringLiteral("ext2"),
              QStringLiteral("ext3"),
          })
        , keptNames({
              QStringLiteral("share_url"), QStringLiteral("shareurl"), QStringLiteral("share_id"),
              QStringLiteral("shareid"), QStringLiteral("share_key"), QStringLiteral("sharekey"),
              QStringLiteral("share_code"), QStringLiteral("sharecode"), QStringLiteral("shareuserid"),
          })
        , trackingPrefixes({
              QStringLiteral("utm_"), QStringLiteral("share"), QStringLiteral("spm"),
              QStringLiteral("hsa_"), QStringLiteral("vero_"), QStringLiteral("pk_"), QStringLiteral("at_"),
          })
        , shareLinkValues({
              QStringLiteral("copy_link"), QStringLiteral("copy_link_v2"),
              QStringLiteral("share_link"), QStringLiteral("copylink"),
          })
        , sentencePunctuation(QStringLiteral(".,;:!?'\"`")
                              + QString::fromUtf16(u"。，、；：！？）】》」』〉…·"))
    {
        // Compile now, once, so that threads that use the rules concurrently only read.
        schemeLinks.optimize();
        bareDomains.optimize();
        pattern.optimize();
    }
};

const LinkRules &rules()
{
    static const LinkRules instance; // built once, even when first used on two threads
    return instance;
}

// Removes what running text glues to the end of a detected link: sentence marks and
// closing brackets that have no opening partner inside the link.
qsizetype detectedLinkLength(QStringView match)
{
    qsizetype end = match.size();
    while (end > 0) {
        const QChar last = match.at(end - 1);
        if (QStringLiteral(".,;:!?'").contains(last)) {
            --end;
            continue;
        }
        const QChar open = last == u')' ? u'(' : last == u']' ? u'[' : last == u'}' ? u'{' : QChar();
        if (open.isNull())
            break;
        const QStringView head = match.first(end);
        // For "a.com/b_(c))." the full stop goes first, then one bracket, since two closing ones
        // face a single opening one. At one against one the loop stops and "a.com/b_(c)" remains.
        if (head.count(open) >= head.count(last))
            break;
        --end;
    }
    return end;
}

// Only detector hits are shortened here. A pattern hit keeps its whole run of non-space, and
// clean() trims it later.
void appendMatches(const QRegularExpression &expression, const QString &text, bool detector,
                   QList<URLCleaner::Hit> *hits)
{
    auto it = expression.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        const qsizetype start = match.capturedStart();
        qsizetype length = match.capturedLength();
        if (detector)
            length = detectedLinkLength(QStringView(text).mid(start, length));
        if (length <= 0)
            continue;
        // Never split a surrogate pair.
        if (text.at(start).isLowSurrogate() || text.at(start + length - 1).isHighSurrogate())
            continue;
        hits->append({start, length, text.mid(start, length)});
    }
}

// The user-perceived characters of a text.
QStringList graphemes(const QString &text)
{
    QStringList out;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    for (qsizetype next = finder.toNextBoundary(); next != -1; next = finder.toNextBoundary()) {
        if (next > start)
            out.append(text.mid(start, next - start));
        start = next;
    }
    return out;
}

// A URI reference split as written (RFC 3986), with nothing decoded or re-encoded, so
// that the parts we do not change come back exactly as they were.
struct UriParts {
    QString scheme;
    bool hasAuthority = false;
    QString userInfo;
    bool hasUserInfo = false;
    QString host;
    QString port;
    bool hasPort = false;
    QString path;
    std::optional<QString> query;
    std::optional<QString> fragment;

    // Puts back each delimiter that parseUri() took off, so a text that is parsed and assembled
    // without a change in between comes out identical.
    QString assembled() const
    {
        QString out;
        if (!scheme.isEmpty())
            out += scheme + u':';
        if (hasAuthority) {
            out += QStringLiteral("//");
            if (hasUserInfo)
                out += userInfo + u'@';
            out += host;
            if (hasPort)
                out += u':' + port;
        }
        out += path;
        if (query)
            out += u'?' + *query;
        if (fragment)
            out += u'#' + *fragment;
        return out;
    }
};

bool isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Characters that no URI may hold, even leniently: white space, controls and the ASCII
// characters that RFC 3986 excludes outright. Other non-ASCII letters are allowed, as
// browsers take them in addresses.
bool hasForbiddenCharacters(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isSpace() || c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            return true;
        if (QStringLiteral("\"<>\\^`{|}").contains(c))
            return true;
        if (c == u'%') {
            if (i + 2 >= text.size() || !isxdigit(text.at(i + 1).toLatin1())
                || !isxdigit(text.at(i + 2).toLatin1()))
                return true;
        }
    }
    return false;
}

// Reads from left to right, with `pos` at the first unit not yet given to a part: scheme,
// authority, path, query, fragment. A part that breaks the syntax fails the whole parse, so
// callers never see half-filled parts.
std::optional<UriParts> parseUri(const QString &text)
{
    if (hasForbiddenCharacters(text))
        return std::nullopt;
    UriParts parts;
    qsizetype pos = 0;
    // Scheme: a letter, then letters, digits, "+", "-", ".", up to the first ":" that
    // comes before any "/", "?" or "#".
    const qsizetype colon = text.indexOf(u':');
    // Falls back to the text's size when no delimiter occurs. In "a.com/x:1" the colon at 7 lies
    // after the slash at 5, so it belongs to the path and no scheme is read.
    const qsizetype firstDelimiter = [&] {
        qsizetype best = text.size();
        for (QChar d : {u'/', u'?', u'#'}) {
            const qsizetype at = text.indexOf(d);
            if (at >= 0)
                best = std::min(best, at);
        }
        return best;
    }();
    if (colon > 0 && colon < firstDelimiter) {
        const QString scheme = text.first(colon);
        if (!isAsciiLetter(scheme.at(0)))
            return std::nullopt;
        for (QChar c : scheme) {
            if (!isAsciiLetter(c) && !isAsciiDigit(c) && c != u'+' && c != u'-' && c != u'.')
                return std::nullopt;
        }
        parts.scheme = scheme;
        pos = colon + 1;
    }
    if (QStringView(text).mid(pos).startsWith(u"//")) {
        pos += 2;
        qsizetype end = pos;
        while (end < text.size() && text.at(end) != u'/' && text.at(end) != u'?' && text.at(end) != u'#')
            ++end;
        QString authority = text.mid(pos, end - pos);
        pos = end;
        parts.hasAuthority = true;
        // The last "@" divides user information from host, so "a@b@host" has the user information
        // "a@b".
        const qsizetype at = authority.lastIndexOf(u'@');
        if (at >= 0) {
            parts.hasUserInfo = true;
            parts.userInfo = authority.first(at);
            authority = authority.mid(at + 1);
        }
        qsizetype portColon = -1;
        // A bracketed host such as "[::1]:80" has colons of its own, so its port is accepted only
        // directly after the "]". In other hosts the last colon starts the port.
        if (authority.startsWith(u'[')) {
            const qsizetype close = authority.indexOf(u']');
            if (close < 0)
                return std::nullopt;
            if (close + 1 < authority.size()) {
                if (authority.at(close + 1) != u':')
                    return std::nullopt;
                portColon = close + 1;
            }
        } else {
            portColon = authority.lastIndexOf(u':');
        }
        if (portColon >= 0) {
            parts.hasPort = true;
            parts.port = authority.mid(portColon + 1);
            for (QChar c : parts.port) {
                if (!isAsciiDigit(c))
                    return std::nullopt;
            }
            authority.truncate(portColon);
        }
        // Refuses a host that holds a "[" without beginning with it, such as "a[b".
        if (authority.contains(u'[') != authority.startsWith(u'['))
            return std::nullopt;
        parts.host = authority;
    }
    qsizetype end = pos;
    while (end < text.size() && text.at(end) != u'?' && text.at(end) != u'#')
        ++end;
    parts.path = text.mid(pos, end - pos);
    pos = end;
    // The query runs up to the first "#", so a second "?" stays inside it. A text ending in "?"
    // gets an empty query rather than none, which keeps the "?" on assembly.
    if (pos < text.size() && text.at(pos) == u'?') {
        qsizetype hash = text.indexOf(u'#', pos);
        if (hash < 0)
            hash = text.size();
        parts.query = text.mid(pos + 1, hash - pos - 1);
        pos = hash;
    }
    if (pos < text.size() && text.at(pos) == u'#')
        parts.fragment = text.mid(pos + 1);
    // Without an authority, a path that starts with "//" would read back differently.
    if (!parts.hasAuthority && parts.path.startsWith(QStringLiteral("//")))
        return std::nullopt;
    return parts;
}

// Composes the text (NFC), so that an accented letter written as one character or as letter plus
// accent compares equal. The result serves comparisons only; links go out as they were written.
QString canonical(const QString &text)
{
    return text.normalized(QString::NormalizationForm_C);
}

} // namespace

QStringList URLCleaner::candidates(const QString &text)
{
    if (text.isEmpty())
        return {};
    const LinkRules &r = rules();
    QList<Hit> hits;
    // Detector hits first, so that among equal ranges they come before pattern hits.
    appendMatches(r.schemeLinks, text, true, &hits);
    appendMatches(r.bareDomains, text, true, &hits);
    appendMatches(r.pattern, text, false, &hits);
    std::stable_sort(hits.begin(), hits.end(), [](const Hit &a, const Hit &b) {
        return a.location != b.location ? a.location < b.location : a.length < b.length;
    });
    QStringList out;
    qsizetype keptEnd = -1;
    for (const Hit &hit : hits) {
        if (keptEnd >= 0 && hit.location < keptEnd)
            continue;
        out.append(hit.text);
        keptEnd = hit.location + hit.length;
    }
    return out;
}

QString URLCleaner::trimmingSentencePunctuation(const QString &text)
{
    const QString &punctuation = rules().sentencePunctuation;
    QString result = text;
    while (!result.isEmpty()) {
        // The finder is made anew in each round because it has to see the text as the last round
        // shortened it.
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, result);
        finder.toEnd();
        const qsizetype start = finder.toPreviousBoundary();
        const QString last = result.mid(start);
        // Only a character of a single UTF-16 unit can count as punctuation. A mark that carries a
        // combining accent has more than one and ends the trimming.
        if (last.size() != 1 || !punctuation.contains(last.at(0)))
            break;
        result.truncate(start);
    }
    return result;
}

bool URLCleaner::isPlausibleHost(const QString &host)
{
    const QStringList labels = host.split(u'.');
    // Splitting an empty host gives one empty label, and "a..com" and "a.com." hold one too, so
    // all three are refused here.
    if (labels.isEmpty() || std::any_of(labels.begin(), labels.end(), [](const QString &l) { return l.isEmpty(); }))
        return false;
    if (labels.size() == 1)
        return host == QStringLiteral("localhost");
    if (labels.size() == 4) {
        const bool numeric = std::all_of(labels.begin(), labels.end(), [](const QString &label) {
            const QStringList characters = graphemes(label);
            return std::all_of(characters.begin(), characters.end(), [](const QString &c) {
                const char32_t first = c.at(0).isHighSurrogate() && c.size() > 1
                    ? QChar::surrogateToUcs4(c.at(0), c.at(1))
                    : c.at(0).unicode();
                return QChar::isNumber(first);
            });
        });
        if (numeric)
            return true;
    }
    const QString &last = labels.last();
    // The last label must look like a top-level domain of 2 to 24 ASCII letters: "a.c" is too
    // short, and "a.b1" fails on its digit.
    if (last.size() < 2 || last.size() > 24)
        return false;
    return std::all_of(last.begin(), last.end(), isAsciiLetter);
}

bool URLCleaner::isTrackingParameter(const QString &item)
{
    const LinkRules &r = rules();
    // Only the first "=" separates name and value, so "a=b=c" has the value "b=c". An item without
    // one is all name, and its value is empty.
    const qsizetype equals = item.indexOf(u'=');
    const QString name = canonical((equals < 0 ? item : item.first(equals)).toLower());
    const QString value = equals < 0 ? QString() : canonical(item.mid(equals + 1).toLower());
    // An item such as "=copy_link" has no name and is kept, before its value is looked at.
    if (name.isEmpty())
        return false;
    // Has to come before the prefix test: "share_id=5" is kept here, while "share_token=5" falls
    // through to the prefix "share" and counts as tracking.
    if (r.keptNames.contains(name))
        return false;
    if (name.endsWith(QStringLiteral("_clid")))
        return true;
    if (r.trackingNames.contains(name))
        return true;
    // A prefix counts only from the first character, so "utm_source=n" is caught and
    // "my_utm_source=n" is not.
    for (const QString &prefix : r.trackingPrefixes) {
        if (name.startsWith(prefix))
            return true;
    }
    return r.shareLinkValues.contains(value);
}

std::optional<QString> URLCleaner::clean(const QString &candidate)
{
    QString text = candidate.trimmed();
    // The link detector also accepts a full-width colon. It must become an ASCII one before
    // parsing, or parseUri() would find no scheme and the link would get a second one in front.
    text.replace(QString::fromUtf16(u"https：//"), QStringLiteral("https://"));
    text.replace(QString::fromUtf16(u"http：//"), QStringLiteral("http://"));
    if (text.isEmpty())
        return std::nullopt;
    // Pattern hits arrive untrimmed, so a link that still ends in a comma or full stop loses it
    // here.
    text = trimmingSentencePunctuation(text);
    if (text.isEmpty())
        return std::nullopt;

    const std::optional<UriParts> asWritten = parseUri(text);
    if (!asWritten || asWritten->scheme.isEmpty()) {
        if (text.contains(u'@'))
            return std::nullopt;
        text.prepend(QStringLiteral("https://"));
    }
    std::optional<UriParts> parts = parseUri(text);
    if (!parts || parts->host.isEmpty())
        return std::nullopt;
    // Only this copy is lower-cased for the comparison; the link keeps its scheme as written.
    const QString scheme = parts->scheme.toLower();
    if (scheme != QStringLiteral("http") && scheme != QStringLiteral("https"))
        return std::nullopt;
    // The host is decoded for this test alone, so a percent-encoded one is judged by its real
    // characters and still goes out encoded.
    if (!isPlausibleHost(QUrl::fromPercentEncoding(parts->host.toUtf8())))
        return std::nullopt;

    // Items are dropped whole and the others joined again undecoded: "utm_source=n&id=7" becomes
    // "id=7". When none is left the query is reset, not emptied, because an empty one would still
    // be assembled as a trailing "?".
    if (parts->query && !parts->query->isEmpty()) {
        const QStringList items = parts->query->split(u'&', Qt::SkipEmptyParts);
        QStringList kept;
        for (const QString &item : items) {
            if (!isTrackingParameter(item))
                kept.append(item);
        }
        if (kept.isEmpty())
            parts->query.reset();
        else
            parts->query = kept.join(u'&');
    }
    if (parts->path == QStringLiteral("/"))
        parts->path.clear();
    return parts->assembled();
}

QStringList URLCleaner::cleanedURLs(const QString &text)
{
    QStringList out;
    QSet<QString> seen;
    for (const QString &candidate : candidates(text)) {
        const std::optional<QString> cleaned = clean(candidate);
        if (!cleaned || cleaned->isEmpty())
            continue;
        // Duplicates are judged after cleaning, so two links that differ only in tracking items
        // count as one, and the first stays.
        if (seen.contains(canonical(*cleaned)))
            continue;
        seen.insert(canonical(*cleaned));
        out.append(*cleaned);
    }
    return out;
}

std::optional<QString> URLCleaner::cleanedText(const std::optional<QString> &text)
{
    // An absent text is treated like an empty one: it has no links and so gives nothing.
    const QStringList links = cleanedURLs(text.value_or(QString()));
    if (links.isEmpty())
        return std::nullopt;
    return links.join(u'\n');
}

bool URLCleaner::needsCleaning(const std::optional<QString> &text)
{
    if (!text)
        return false;
    const std::optional<QString> cleaned = cleanedText(text);
    if (!cleaned)
        return false;
    return canonical(*cleaned) != canonical(text->trimmed());
}
