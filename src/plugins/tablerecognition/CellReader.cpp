#include "CellReader.h"

#include "TextLineNet.h"

#include <QDir>
#include <QFileInfo>
#include <QRect>
#include <QRegularExpression>

#include <opencv2/imgproc.hpp>
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>

namespace {

constexpr int border = 12;

bool isChinese(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x2E80 && u <= 0x9FFF) || (u >= 0xF900 && u <= 0xFAFF) || (u >= 0xFF00 && u <= 0xFFEF)
        || c.isSurrogate();
}

struct Band {
    int from;
    int to; // inclusive
    int height() const { return to - from + 1; }
};

// The lines of text the ink shows, from the gaps between them: runs of rows with ink
// at least half a letter tall, joined across gaps narrower than a fifth of one.
std::vector<Band> textLines(const cv::Mat &ink, int textHeight)
{
    std::vector<Band> lines;
    const int minGap = std::max(2, textHeight / 5);
    const int minHeight = std::max(3, textHeight / 2);
    int start = -1;
    int last = -1;
    const auto close = [&] {
        if (start >= 0 && last - start + 1 >= minHeight)
            lines.push_back({start, last});
    };
    for (int y = 0; y < ink.rows; ++y) {
        if (cv::countNonZero(ink.row(y)) == 0)
            continue;
        if (start < 0 || y - last - 1 >= minGap) {
            close();
            start = y;
        }
        last = y;
    }
    close();
    return lines;
}

// The pixels of the letters in `piece` (a cut of the picture), from `ink` (found with a
// local threshold) and the piece's own threshold near it: the inside of a stroke wider
// than the local window is no darker than its surroundings there, and without it bold
// letters reach Tesseract hollow, as outlines it reads as nothing.
cv::Mat filledInk(const cv::Mat &piece, const cv::Mat &ink, int textHeight)
{
    cv::Mat dark;
    cv::threshold(piece, dark, 0, 255, cv::THRESH_BINARY_INV | cv::THRESH_OTSU);
    const int reach = std::max(3, textHeight / 3) | 1;
    cv::Mat near;
    cv::dilate(ink, near, cv::getStructuringElement(cv::MORPH_ELLIPSE, {reach, reach}));
    cv::Mat filled = ink | (dark & near);
    return filled;
}

// The piece made black letters on white: the background's colour white, the letters'
// black, and everything away from the letters white.
cv::Mat blackOnWhite(const cv::Mat &piece, const cv::Mat &letterInk)
{
    cv::Mat dilatedInk;
    cv::dilate(letterInk, dilatedInk, cv::getStructuringElement(cv::MORPH_RECT, {3, 3}));
    const cv::Mat paper = ~dilatedInk;
    const double background = cv::countNonZero(paper) > 0 ? cv::mean(piece, paper)[0] : 255.0;
    double foreground = cv::mean(piece, letterInk)[0];
    if (std::abs(background - foreground) < 1)
        foreground = background - 1;
    cv::Mat normalised;
    piece.convertTo(normalised, CV_32F);
    normalised = (normalised - foreground) * (255.0 / (background - foreground));
    cv::Mat stretched;
    normalised.convertTo(stretched, CV_8U);
    stretched.setTo(255, paper);
    return stretched;
}

// The letters at `scale`, framed in white as Tesseract wants them.
cv::Mat framed(const cv::Mat &letters, double scale)
{
    cv::Mat sized;
    if (scale > 1.05)
        cv::resize(letters, sized, cv::Size(), scale, scale, cv::INTER_CUBIC);
    else if (scale < 0.95)
        cv::resize(letters, sized, cv::Size(), scale, scale, cv::INTER_AREA);
    else
        sized = letters;
    cv::Mat out;
    cv::copyMakeBorder(sized, out, border, border, border, border, cv::BORDER_CONSTANT, cv::Scalar(255));
    return out;
}

bool isIdeograph(QChar c)
{
    return c.unicode() >= 0x3400 && c.unicode() <= 0x9FFF;
}

// Latin letters and signs, but no digit: what a Chinese character misread as Latin
// looks like ("BEM", "#@F", "abr’)" with a curly quote).
bool isLatinWord(const QString &word)
{
    return std::any_of(word.begin(), word.end(), [](QChar c) { return c.isLetter(); })
        && std::all_of(word.begin(), word.end(), [](QChar c) {
               const bool quote = c.unicode() >= 0x2018 && c.unicode() <= 0x201D;
               return (c.unicode() > 32 && c.unicode() < 127 && !c.isDigit()) || quote;
           });
}

bool isChineseWord(const QString &word)
{
    return !word.isEmpty() && std::all_of(word.begin(), word.end(), isChinese);
}

bool isAsciiWord(const QString &word)
{
    return !word.isEmpty() && std::all_of(word.begin(), word.end(), [](QChar c) { return c.unicode() > 32 && c.unicode() < 127; });
}

bool isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// The widest run of blank columns between the middles of two words' boxes, over the
// height both take: the room the picture shows between them (Tesseract's boxes of Chinese
// characters are too loose to measure it by).
int blankBetween(const cv::Mat &picture, const QRect &before, const QRect &after)
{
    const int from = std::max(0, before.center().x());
    const int to = std::min(picture.cols - 1, after.center().x());
    const int top = std::max(0, std::min(before.top(), after.top()));
    const int bottom = std::min(picture.rows - 1, std::max(before.bottom(), after.bottom()));
    if (to <= from || bottom < top)
        return 0;
    int widest = 0;
    int run = 0;
    for (int x = from; x <= to; ++x) {
        double lowest = 255;
        cv::minMaxLoc(picture(cv::Range(top, bottom + 1), cv::Range(x, x + 1)), &lowest);
        run = lowest >= 128 ? run + 1 : 0;
        widest = std::max(widest, run);
    }
    return widest;
}

// Whether letters `gap` pixels apart at the reading size have a space between them.
// Letters of one word, also a Chinese character beside a Latin letter, stand up to a fifth
// of the line's height apart, a space puts a quarter or more between them. Beside a figure
// it takes a little more: digits stand on an even width, narrow ones ("1", "3") with room
// on both sides. Where figures and Chinese take turns ("2023年5月", "第1节"), and beside a
// letter alone ("型号B", "A栋": Chinese writes no space there), the room between them is
// the typesetting's, not a typed space: LibreOffice Writer sets a quarter of a
// character's width there ("2023 年 5 月" drawn for 2023年5月), as wide as a typed space;
// only a gap of three fifths of the line is one there.
bool apart(int gap, bool figure, bool turns = false)
{
    if (figure && turns)
        return gap * 5 >= CellReader::readingLineHeight * 3;
    return gap * 40 >= CellReader::readingLineHeight * (figure ? 11 : 10);
}

// How many times the line `text` turns between Chinese and digits ("2023年5月": three).
int turns(const QString &text)
{
    int count = 0;
    QChar last;
    for (const QChar c : text) {
        if (c == u' ')
            continue;
        if (!last.isNull() && isChinese(last) != isChinese(c) && (last.isDigit() || c.isDigit()))
            ++count;
        last = c;
    }
    return count;
}

// A Latin letter standing alone beside Chinese: a model or a block ("型号B", "B栋").
bool isLoneLetter(const QString &text, qsizetype at)
{
    const auto letter = [&text](qsizetype i) {
        return i >= 0 && i < text.size() && ((text[i] >= u'a' && text[i] <= u'z') || (text[i] >= u'A' && text[i] <= u'Z'));
    };
    return letter(at) && !letter(at - 1) && !letter(at + 1);
}

// Whether a mark `b` on a line `line` pixels tall from `top` is a digit's size, raised (its
// foot in the upper two thirds of the line: at 11 pixels a line's third is a pixel or
// two), taller than wide (a degree sign is round, an apostrophe small).
// `square`: a digit as wide as tall is one too (a small ² is), where the reading already
// says a mark stands there.
bool isRaisedDigit(const cv::Rect &b, int top, int line, bool square = false)
{
    return (b.y + b.height - top) * 3 <= line * 2 && b.height * 10 >= line * 3 && b.height * 5 <= line * 3
        && b.height * 10 >= b.width * (square ? 9 : 11);
}

// `text` with its accents taken off ("São" as "Sao").
QString withoutAccents(const QString &text)
{
    QString out;
    for (const QChar c : text.normalized(QString::NormalizationForm_D)) {
        if (c.category() != QChar::Mark_NonSpacing)
            out += c;
    }
    return out;
}

// What of a cell's text makes its numbers: its digits, points and commas, in order, the
// full-width forms as the plain ones. Raised digits and units ("²", "㎡") are left out: the
// line network has no "³" and reads "㎡" unreliably, and the ink checks read them.
QString figuresOf(const QString &text)
{
    QString out;
    for (QChar c : text) {
        if (c.unicode() >= 0xFF01 && c.unicode() <= 0xFF5E)
            c = QChar(c.unicode() - 0xFEE0);
        if ((c >= u'0' && c <= u'9') || c == u'.' || c == u',')
            out += c;
    }
    return out;
}

// Where `text` changes between Chinese and Latin letters or digits, in order: the last
// character before the change, the first after it, and whether spaces stand between.
struct ScriptChange {
    qsizetype last;
    qsizetype next;
    bool spaced;
};
QList<ScriptChange> scriptChanges(const QString &text)
{
    QList<ScriptChange> changes;
    const auto latin = [](QChar c) { return c.unicode() < 0x80 && c.isLetterOrNumber(); };
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        qsizetype next = i + 1;
        while (next < text.size() && text[next] == u' ')
            ++next;
        if (next < text.size() && ((isChinese(text[i]) && latin(text[next])) || (latin(text[i]) && isChinese(text[next]))))
            changes.append({i, next, next > i + 1});
        i = next - 1;
    }
    return changes;
}

// A number alone: digits and their separators, a sign, a percent sign.
bool isPlainNumber(const QString &text)
{
    static const QRegularExpression number(QStringLiteral("^[+\\-±]?[\\d.,\\s]*\\d[\\d.,\\s]*%?$"));
    return number.match(text).hasMatch();
}

} // namespace

bool CellReader::keepsDigits(const QString &text, const QString &other)
{
    if (text.compare(other, Qt::CaseInsensitive) == 0)
        return false;
    qsizetype start = 0;
    while (start < text.size() && start < other.size() && text[start] == other[start])
        ++start;
    qsizetype end = 0;
    while (end < text.size() - start && end < other.size() - start && text[text.size() - 1 - end] == other[other.size() - 1 - end])
        ++end;
    const QString was = text.mid(start, text.size() - start - end);
    const QString now = other.mid(start, other.size() - start - end);
    const auto digits = [](const QString &s) {
        QString out;
        for (const QChar c : s) {
            if (c.isDigit())
                out += c;
        }
        return out;
    };
    const QString wasDigits = digits(was);
    const QString nowDigits = digits(now);
    // A number stays a number: its digits are not letters misread ("7" is no "T").
    if (wasDigits != nowDigits && (isPlainNumber(text) || digits(other).isEmpty()))
        return false;
    if (!was.isEmpty() && wasDigits.isEmpty() && std::all_of(was.begin(), was.end(), [](QChar c) { return QStringLiteral("lI|Oo").contains(c); }))
        return true;
    // Every digit of the second reading found in order among the first's.
    qsizetype at = 0;
    for (const QChar c : nowDigits) {
        at = wasDigits.indexOf(c, at);
        if (at < 0)
            return false;
        ++at;
    }
    return true;
}

namespace {

// The marks of a line's ink, with its leftmost one and the height of its tallest.
struct FirstMark {
    cv::Mat labels, stats, centroids;
    int count = 0;
    int first = 0; // none
    int tallest = 0;
    int left(int i) const { return stats.at<int>(i, cv::CC_STAT_LEFT); }
    int right(int i) const { return left(i) + stats.at<int>(i, cv::CC_STAT_WIDTH); }
};

// How wide the bar is that the first mark starts with. A mark no wider than a bar is
// one (a bar turned a little has no column all the way down). Bold letters blurred or
// turned a little run into the next one ("It" one mark, joined at the t's crossbar): the
// bar is then the columns from the mark's left, after at most a quarter of its height of
// soft edge, that its ink runs down unbroken for nine tenths of its height; the next
// letter's are lower. The mark's width where it starts with no bar.
int leadingBar(const FirstMark &mark)
{
    const cv::Rect box(mark.left(mark.first), mark.stats.at<int>(mark.first, cv::CC_STAT_TOP),
                       mark.stats.at<int>(mark.first, cv::CC_STAT_WIDTH), mark.stats.at<int>(mark.first, cv::CC_STAT_HEIGHT));
    if (box.width * 2 < box.height)
        return box.width;
    const cv::Mat own = mark.labels(box) == mark.first;
    const auto unbroken = [&](int x) {
        int longest = 0, run = 0;
        for (int y = 0; y < own.rows; ++y) {
            run = own.at<uchar>(y, x) ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        return longest * 10 >= box.height * 9;
    };
    int x = 0;
    while (x < own.cols && x <= box.height / 4 && !unbroken(x))
        ++x;
    int bar = 0;
    while (x + bar < own.cols && unbroken(x + bar))
        ++bar;
    return bar > 0 ? bar : box.width;
}

// How sure Tesseract was of the least sure digit of the word at `word` (100 when it has none).
float leastSureDigit(const tesseract::ResultIterator &word)
{
    float out = 100;
    tesseract::ResultIterator symbol(word);
    do {
        const std::unique_ptr<char[]> text(symbol.GetUTF8Text(tesseract::RIL_SYMBOL));
        const QString letter = text ? QString::fromUtf8(text.get()) : QString();
        if (!letter.isEmpty() && letter.front().isDigit())
            out = std::min(out, symbol.Confidence(tesseract::RIL_SYMBOL));
    } while (!symbol.IsAtFinalElement(tesseract::RIL_WORD, tesseract::RIL_SYMBOL) && symbol.Next(tesseract::RIL_SYMBOL));
    return out;
}

// How sure Tesseract was of the least sure of `words`.
float least(const QList<CellReader::Word> &words)
{
    float out = 100;
    for (const CellReader::Word &word : words)
        out = std::min(out, word.confidence);
    return out;
}

// A Chinese character alone whose ink `height` is well under the letters' `textHeight`:
// Chinese characters fill the line, a small letter alone ("n") does not; the flat ones
// ("一", "二") are wider than tall.
bool isShortForChinese(const CellReader::Word &word, int height, int textHeight)
{
    return word.text.size() == 1 && isIdeograph(word.text.front()) && height * 10 < textHeight * 8 && word.squareness < 1.2;
}

// Words of Latin letters only that the ink has far more marks for than they have letters:
// a Latin letter is one mark (with the dot of an i or j two), a Chinese character is
// strokes apart ("梁杰" read "RE" has five marks).
bool isLatinOfChineseInk(const QList<CellReader::Word> &words, const cv::Mat &ink)
{
    if (words.isEmpty() || !std::all_of(words.begin(), words.end(), [](const CellReader::Word &word) { return isLatinWord(word.text); }))
        return false;
    int letters = 0;
    for (const CellReader::Word &word : words) {
        for (const QChar c : word.text)
            letters += isAsciiLetter(c) ? (c == u'i' || c == u'j' ? 2 : 1) : 0;
    }
    cv::Mat labels, stats, centroids;
    const int count = cv::connectedComponentsWithStats(ink, labels, stats, centroids, 8, CV_32S);
    int marks = 0;
    for (int i = 1; i < count; ++i)
        marks += stats.at<int>(i, cv::CC_STAT_AREA) >= 3 ? 1 : 0;
    return letters > 0 && marks >= 2 * letters && marks >= letters + 2;
}

// Words of Latin letters only, one of them read unsurely.
bool isUnsureLatin(const QList<CellReader::Word> &words)
{
    return !words.isEmpty() && least(words) < 80
        && std::all_of(words.begin(), words.end(), [](const CellReader::Word &word) { return isLatinWord(word.text); });
}

} // namespace

QString CellReader::dataPath()
{
    const QByteArray prefix = qgetenv("TESSDATA_PREFIX");
    if (!prefix.isEmpty())
        return QDir::cleanPath(QString::fromLocal8Bit(prefix));
    return QStringLiteral("/usr/share/tesseract-ocr/5/tessdata");
}

QStringList CellReader::missingLanguages()
{
    QStringList missing;
    for (const QString &language : languages) {
        if (!QFileInfo(dataPath() + u'/' + language + QStringLiteral(".traineddata")).isFile())
            missing.append(language);
    }
    return missing;
}

std::unique_ptr<tesseract::TessBaseAPI> CellReader::load(const QByteArray &languages, QString *error)
{
    auto api = std::make_unique<tesseract::TessBaseAPI>();
    const QByteArray path = QFile::encodeName(dataPath());
    // Tesseract's own notes ("Invalid resolution" and the like) go nowhere.
    api->SetVariable("debug_file", "/dev/null");
    if (api->Init(path.constData(), languages.constData(), tesseract::OEM_LSTM_ONLY) != 0) {
        if (error)
            *error = QStringLiteral("Tesseract could not load %1 from %2").arg(QString::fromLatin1(languages), dataPath());
        return nullptr;
    }
    api->SetVariable("debug_file", "/dev/null");
    // Cells are read one by one: nothing learnt from one should sway the next.
    api->SetVariable("classify_enable_learning", "0");
    // Letters reach Tesseract dark on light already; its second look at every unsure line
    // as white on black only costs time.
    api->SetVariable("tessedit_do_invert", "0");
    return api;
}

std::unique_ptr<CellReader> CellReader::open(QString *error, std::shared_ptr<Others> others)
{
    std::unique_ptr<tesseract::TessBaseAPI> mixed = load(languages.join(u'+').toLatin1(), error);
    if (!mixed)
        return nullptr;
    return std::unique_ptr<CellReader>(new CellReader(std::move(mixed), others ? std::move(others) : std::make_shared<Others>()));
}

CellReader::CellReader(std::unique_ptr<tesseract::TessBaseAPI> mixed, std::shared_ptr<Others> others)
    : m_mixed(std::move(mixed))
    , m_others(std::move(others))
{
}

CellReader::~CellReader()
{
    m_mixed->End();
}

CellReader::Others::Others() = default;

CellReader::Others::~Others()
{
    for (Slot &slot : m_slots) {
        if (slot.api)
            slot.api->End();
    }
}

QString CellReader::Others::read(Language language, const std::function<QString(tesseract::TessBaseAPI &)> &use)
{
    Slot &slot = m_slots[size_t(language)];
    std::lock_guard lock(slot.mutex);
    if (!slot.tried) {
        slot.tried = true;
        const QString model = language == chinese ? languages[0] : language == latin ? latinModel : languages[1];
        slot.api = load(model.toLatin1(), nullptr);
        if (slot.api && language == digits)
            slot.api->SetVariable("tessedit_char_whitelist", "0123456789");
    }
    return slot.api ? use(*slot.api) : QString();
}

const TextLineNet *CellReader::Others::net()
{
    std::lock_guard lock(m_netMutex);
    if (!m_netTried) {
        m_netTried = true;
        m_net = TextLineNet::open();
    }
    return m_net.get();
}

int CellReader::Others::loaded()
{
    int count = 0;
    for (Slot &slot : m_slots) {
        std::lock_guard lock(slot.mutex);
        count += slot.api ? 1 : 0;
    }
    return count;
}

CellReader::Reading CellReader::recognise(tesseract::TessBaseAPI &api, const cv::Mat &picture, Mode mode)
{
    switch (mode) {
    case Mode::line: api.SetPageSegMode(tesseract::PSM_SINGLE_LINE); break;
    case Mode::block: api.SetPageSegMode(tesseract::PSM_SINGLE_BLOCK); break;
    case Mode::word: api.SetPageSegMode(tesseract::PSM_SINGLE_WORD); break;
    case Mode::character: api.SetPageSegMode(tesseract::PSM_SINGLE_CHAR); break;
    }
    api.SetImage(picture.data, picture.cols, picture.rows, 1, int(picture.step));
    api.SetSourceResolution(300);
    Reading reading;
    if (api.Recognize(nullptr) != 0) {
        api.Clear();
        return reading;
    }
    struct Symbol {
        QString text;
        QRect box;
    };
    // The letters with their places: where a Chinese character and a Latin letter, or a
    // number and a word, stand apart inside one word, a space goes between them.
    QList<Symbol> symbols;
    if (std::unique_ptr<tesseract::ResultIterator> it{api.GetIterator()}) {
        do {
            std::unique_ptr<char[]> text(it->GetUTF8Text(tesseract::RIL_SYMBOL));
            int left = 0, top = 0, right = 0, bottom = 0;
            if (text && it->BoundingBox(tesseract::RIL_SYMBOL, &left, &top, &right, &bottom))
                symbols.append({QString::fromUtf8(text.get()), QRect(QPoint(left, top), QPoint(right, bottom))});
        } while (it->Next(tesseract::RIL_SYMBOL));
    }
    // The words of each line, to know before spacing them whether Chinese and figures take
    // turns in it.
    QList<QString> lineTexts;
    if (std::unique_ptr<tesseract::ResultIterator> it{api.GetIterator()}) {
        do {
            std::unique_ptr<char[]> text(it->GetUTF8Text(tesseract::RIL_WORD));
            if (!text)
                continue;
            if (it->IsAtBeginningOf(tesseract::RIL_TEXTLINE) || lineTexts.isEmpty())
                lineTexts.append(QString());
            lineTexts.last() += QString::fromUtf8(text.get()).trimmed();
        } while (it->Next(tesseract::RIL_WORD));
    }
    bool turning = false;
    const auto spaced = [&symbols, &turning](const QString &word, const QRect &wordBox) {
        QList<Symbol> inside;
        for (const Symbol &symbol : symbols) {
            if (wordBox.contains(symbol.box.center()))
                inside.append(symbol);
        }
        QString joined;
        for (const Symbol &symbol : inside)
            joined += symbol.text;
        if (joined != word)
            return word;
        // The gaps between the word's letters: a space is wider than every other one. A
        // fixed-width font leaves gaps beside narrow letters ("i", "l") as wide as a
        // proportional one leaves between words.
        std::vector<int> gaps;
        for (qsizetype i = 1; i < inside.size(); ++i)
            gaps.push_back(inside[i].box.left() - inside[i - 1].box.right());
        const auto widerThanTheOthers = [&gaps](qsizetype at) {
            int widest = INT_MIN;
            for (qsizetype i = 0; i < qsizetype(gaps.size()); ++i) {
                if (i != at)
                    widest = std::max(widest, gaps[size_t(i)]);
            }
            return widest != INT_MIN && gaps[size_t(at)] * 5 > std::max(1, widest) * 7;
        };
        QString out;
        for (qsizetype i = 0; i < inside.size(); ++i) {
            if (i > 0) {
                const Symbol &before = inside[i - 1];
                const Symbol &after = inside[i];
                const int gap = after.box.left() - before.box.right();
                const int tallest = std::max(before.box.height(), after.box.height());
                const bool changes = isChinese(before.text.front()) != isChinese(after.text.front());
                // A number and a word beside it ("Total 62", "960 m"), the space between
                // them lost; letters and digits of one word ("hr1", "E4524") stand closer.
                const bool numberAndWord = (isAsciiLetter(before.text.back()) && after.text.front().isDigit())
                    || (before.text.back().isDigit() && isAsciiLetter(after.text.front()));
                // A figure: digits, or a letter alone beside the Chinese ("型号B").
                const auto letterAt = [&inside](qsizetype at) {
                    return at >= 0 && at < inside.size() && isAsciiLetter(inside[at].text.front());
                };
                const bool lone = (letterAt(i - 1) && !letterAt(i - 2)) || (letterAt(i) && !letterAt(i + 1));
                const bool figure = before.text.back().isDigit() || after.text.front().isDigit() || lone;
                if ((changes && apart(gap, figure, turning || lone))
                    || (numberAndWord && gap * 4 > tallest && widerThanTheOthers(i - 1)))
                    out += u' ';
            }
            out += inside[i].text;
        }
        return out;
    };
    QStringList lines;
    QString line;
    QRect lastBox;
    qsizetype lineIndex = -1;
    if (std::unique_ptr<tesseract::ResultIterator> it{api.GetIterator()}) {
        do {
            std::unique_ptr<char[]> text(it->GetUTF8Text(tesseract::RIL_WORD));
            int left = 0, top = 0, right = 0, bottom = 0;
            if (!text || !it->BoundingBox(tesseract::RIL_WORD, &left, &top, &right, &bottom))
                continue;
            if (it->IsAtBeginningOf(tesseract::RIL_TEXTLINE) && !line.isEmpty()) {
                lines.append(line);
                line.clear();
            }
            if (it->IsAtBeginningOf(tesseract::RIL_TEXTLINE) || lineIndex < 0)
                ++lineIndex;
            turning = lineIndex < lineTexts.size() && turns(lineTexts[lineIndex]) >= 2;
            const QString word = QString::fromUtf8(text.get()).trimmed();
            const double letters = std::max<qsizetype>(1, word.size());
            const QRect box(QPoint(left, top), QPoint(right, bottom));
            // Tesseract ends a word where Chinese meets digits ("2025年6月" as four words); a
            // space goes between them only where the picture shows one.
            // Beside a Latin word a typed space is often narrower than that ("高明 Wuhan"):
            // Tesseract's own space is kept there unless the letters all but touch. A letter
            // alone is a figure ("型号B").
            const bool scripts = !line.isEmpty() && !word.isEmpty() && isChinese(line.back()) != isChinese(word.front());
            const bool lone = isLoneLetter(line, line.size() - 1) || isLoneLetter(word, 0);
            const bool figure = scripts && (line.back().isDigit() || word.front().isDigit() || lone);
            const bool joined = scripts
                && (figure ? !apart(blankBetween(picture, lastBox, box), true, turning || lone)
                           : (isAsciiLetter(line.back()) || isAsciiLetter(word.front()))
                              && blankBetween(picture, lastBox, box) * 40 < readingLineHeight * 5);
            reading.words.append({word, it->Confidence(tesseract::RIL_WORD),
                                  double(right - left) / (letters * std::max(1, bottom - top)), !line.isEmpty() && !joined,
                                  leastSureDigit(*it)});
            if (!line.isEmpty() && !joined)
                line += u' ';
            line += spaced(word, box);
            lastBox = box;
        } while (it->Next(tesseract::RIL_WORD));
    }
    if (!line.isEmpty())
        lines.append(line);
    reading.text = tidy(lines.join(u'\n'));
    api.Clear();
    return reading;
}

QString CellReader::readAgain(Others::Language language, const cv::Mat &picture, Mode mode)
{
    return m_others->read(language, [&](tesseract::TessBaseAPI &api) { return recognise(api, picture, mode).text; });
}

double CellReader::readingScale(int lineHeight)
{
    return std::clamp(double(readingLineHeight) / std::max(1, lineHeight), 0.1, 8.0);
}

namespace {

// The marks of a line's ink and the line as its letters stand, from the top of the tallest
// to the foot of the lowest (a raised mark, the small 2 of ㎡, stands above it).
struct LineMarks {
    cv::Mat labels, stats, centroids;
    int count = 0;
    int top = INT_MAX;
    int line = 0; // its height; under 8 pixels too small to measure marks by
    explicit LineMarks(const cv::Mat &ink)
    {
        count = cv::connectedComponentsWithStats(ink, labels, stats, centroids, 8, CV_32S);
        int tallest = 0;
        for (int i = 1; i < count; ++i)
            tallest = std::max(tallest, height(i));
        int bottom = -1;
        for (int i = 1; i < count; ++i) {
            if (height(i) * 2 >= tallest) {
                top = std::min(top, stats.at<int>(i, cv::CC_STAT_TOP));
                bottom = std::max(bottom, stats.at<int>(i, cv::CC_STAT_TOP) + height(i));
            }
        }
        line = bottom - top;
    }
    int height(int i) const { return stats.at<int>(i, cv::CC_STAT_HEIGHT); }
    int width(int i) const { return stats.at<int>(i, cv::CC_STAT_WIDTH); }
    int below(int i) const { return stats.at<int>(i, cv::CC_STAT_TOP) - top; } // its top under the line's
};

} // namespace

int CellReader::marksAbove(const cv::Mat &ink, bool *last)
{
    if (last)
        *last = false;
    const LineMarks marks(ink);
    if (marks.line < 8)
        return 0;
    // Small, and ending above where small letters start (about a third down the line from
    // the top of the capitals and tall letters).
    int found = 0;
    int rightmost = 0;
    for (int i = 1; i < marks.count; ++i) {
        const int foot = marks.below(i) + marks.height(i);
        const bool mark = marks.height(i) * 2 <= marks.line && foot * 5 <= marks.line * 2
            && marks.stats.at<int>(i, cv::CC_STAT_AREA) >= 2;
        found += mark ? 1 : 0;
        const int right = marks.stats.at<int>(i, cv::CC_STAT_LEFT) + marks.width(i);
        if (right > rightmost) {
            rightmost = right;
            if (last)
                *last = mark;
        }
    }
    return found;
}

int CellReader::dashes(const cv::Mat &ink)
{
    const LineMarks marks(ink);
    if (marks.line < 8)
        return 0;
    const int line = marks.line;
    int found = 0;
    for (int i = 1; i < marks.count; ++i) {
        const int width = marks.width(i);
        const int height = marks.height(i);
        // Its middle between a third and three quarters down the line.
        const int middle = 2 * marks.below(i) + height;
        if (width >= 2 * height && height * 5 <= line && width * 4 >= line && middle * 3 >= line * 2 && middle * 4 <= line * 6)
            ++found;
    }
    return found;
}

int CellReader::dashes(const QString &text)
{
    int found = 0;
    for (const QChar c : text) {
        if (QStringLiteral("-~\u2010\u2011\u2012\u2013\u2014\u2212÷±").contains(c))
            ++found;
        else if (c == u'=')
            found += 2;
    }
    return found;
}

int CellReader::marksAbove(const QString &text)
{
    int marks = 0;
    for (const QChar c : text.normalized(QString::NormalizationForm_D)) {
        if (c.category() == QChar::Mark_NonSpacing)
            marks += c == QChar(0x308) ? 2 : 1; // a diaeresis has two dots
        else if (QStringLiteral("ij'\"`^~°²³¹㎡㎥\u2018\u2019\u201C\u201D").contains(c))
            marks += c == u'"' || c == QChar(0x201C) || c == QChar(0x201D) ? 2 : 1;
    }
    return marks;
}

int CellReader::chineseRoom(int width, int height)
{
    // A Chinese character's ink is about nine tenths of its advance tall, and the last
    // one leaves out the gap after it.
    const double advance = std::max(1, height) / 0.9;
    return std::max(1, int(std::lround((width + 0.1 * advance) / advance)));
}

bool CellReader::isCheckMark(const cv::Mat &ink)
{
    std::vector<cv::Point> points;
    cv::findNonZero(ink, points);
    if (points.size() < 8)
        return false;
    const cv::Rect box = cv::boundingRect(points);
    if (box.width < 4 || box.height < 4 || box.width > 2 * box.height || box.height > 2 * box.width)
        return false;
    cv::Mat labels;
    if (cv::connectedComponents(ink(box), labels, 8) != 2) // one stroke and the ground
        return false;
    const cv::Mat tick = ink(box);
    const auto firstInk = [&](int x) {
        for (int y = 0; y < tick.rows; ++y) {
            if (tick.at<uchar>(y, x))
                return y;
        }
        return tick.rows;
    };
    const auto lastInk = [&](int x) {
        for (int y = tick.rows - 1; y >= 0; --y) {
            if (tick.at<uchar>(y, x))
                return y;
        }
        return -1;
    };
    // The lowest point, left of the middle ("V" has it in the middle).
    int lowestX = 0;
    int lowest = -1;
    for (int x = 0; x < tick.cols; ++x) {
        if (lastInk(x) >= lowest) {
            lowest = lastInk(x);
            lowestX = x;
        }
    }
    if (lowestX < tick.cols / 8 || lowestX > tick.cols * 11 / 20)
        return false;
    // The short arm starts well below the top; the long one reaches it.
    const int leftTop = firstInk(0);
    const int rightTop = firstInk(tick.cols - 1);
    if (leftTop < tick.rows / 4 || rightTop > tick.rows / 6)
        return false;
    // The long arm slants: halfway down it stands well left of the right edge ("J" has a
    // stem there).
    int rightmost = -1;
    for (int x = 0; x < tick.cols; ++x) {
        if (tick.at<uchar>(tick.rows / 2, x))
            rightmost = x;
    }
    return rightmost >= 0 && rightmost < tick.cols * 17 / 20;
}

bool CellReader::endsInMark(const cv::Mat &ink)
{
    cv::Mat labels, stats, centroids;
    const int count = cv::connectedComponentsWithStats(ink, labels, stats, centroids, 8, CV_32S);
    if (count < 3)
        return false;
    int top = INT_MAX, bottom = -1, last = 0;
    for (int i = 1; i < count; ++i) {
        top = std::min(top, stats.at<int>(i, cv::CC_STAT_TOP));
        bottom = std::max(bottom, stats.at<int>(i, cv::CC_STAT_TOP) + stats.at<int>(i, cv::CC_STAT_HEIGHT) - 1);
        if (last == 0 || stats.at<int>(i, cv::CC_STAT_LEFT) > stats.at<int>(last, cv::CC_STAT_LEFT))
            last = i;
    }
    const int left = stats.at<int>(last, cv::CC_STAT_LEFT);
    for (int i = 1; i < count; ++i) {
        if (i != last && stats.at<int>(i, cv::CC_STAT_LEFT) + stats.at<int>(i, cv::CC_STAT_WIDTH) > left + 1)
            return false;
    }
    const int line = bottom - top + 1;
    const int height = stats.at<int>(last, cv::CC_STAT_HEIGHT);
    const int foot = stats.at<int>(last, cv::CC_STAT_TOP) + height - 1;
    return height * 2 <= line && (foot - top) * 2 >= line;
}

std::vector<cv::Rect> CellReader::plusMinusBoxes(const cv::Mat &ink)
{
    cv::Mat labels, stats, centroids;
    const int count = cv::connectedComponentsWithStats(ink, labels, stats, centroids, 8, CV_32S);
    const auto rect = [&](int i) {
        return cv::Rect(stats.at<int>(i, cv::CC_STAT_LEFT), stats.at<int>(i, cv::CC_STAT_TOP),
                        stats.at<int>(i, cv::CC_STAT_WIDTH), stats.at<int>(i, cv::CC_STAT_HEIGHT));
    };
    std::vector<cv::Rect> signs;
    for (int a = 1; a < count; ++a) {
        const cv::Rect cross = rect(a);
        if (cross.width < 4 || cross.height < 4 || cross.width * 10 < cross.height * 6 || cross.height * 10 < cross.width * 6)
            continue;
        if (isJoinedPlusMinus(labels(cross) == a)) {
            signs.push_back(cross);
            continue;
        }
        // A cross: ink across most of its width at mid height and down most of its
        // height at mid width, and little ink besides.
        const cv::Mat own = labels(cross) == a;
        int widest = 0;
        for (int y = cross.height / 3; y <= cross.height * 2 / 3; ++y)
            widest = std::max(widest, cv::countNonZero(own.row(y)));
        int tallest = 0;
        for (int x = cross.width / 3; x <= cross.width * 2 / 3; ++x)
            tallest = std::max(tallest, cv::countNonZero(own.col(x)));
        if (widest * 10 < cross.width * 8 || tallest * 10 < cross.height * 8
            || cv::countNonZero(own) * 2 > cross.width * cross.height)
            continue;
        for (int b = 1; b < count; ++b) {
            const cv::Rect bar = rect(b);
            const int shared = std::min(bar.br().x, cross.br().x) - std::max(bar.x, cross.x);
            if (b != a && bar.height * 3 <= bar.width && bar.y >= cross.br().y - 1 && bar.y - cross.br().y <= cross.height / 2
                && shared * 10 >= std::max(bar.width, cross.width) * 7) {
                signs.push_back(cross | bar);
                break;
            }
        }
    }
    return signs;
}

int CellReader::plusMinusSigns(const cv::Mat &ink)
{
    return int(plusMinusBoxes(ink).size());
}

bool CellReader::setApart(const cv::Mat &ink, const cv::Rect &sign)
{
    cv::Mat labels, stats, centroids;
    const int count = cv::connectedComponentsWithStats(ink, labels, stats, centroids, 8, CV_32S);
    // The marks in order along the line, the sign's own left out, and the gaps between them.
    std::vector<std::pair<int, int>> marks; // left, right
    for (int i = 1; i < count; ++i) {
        const cv::Rect box(stats.at<int>(i, cv::CC_STAT_LEFT), stats.at<int>(i, cv::CC_STAT_TOP),
                           stats.at<int>(i, cv::CC_STAT_WIDTH), stats.at<int>(i, cv::CC_STAT_HEIGHT));
        if ((box & sign).area() == 0)
            marks.emplace_back(box.x, box.x + box.width);
    }
    std::sort(marks.begin(), marks.end());
    int before = INT_MAX, after = INT_MAX;
    std::vector<int> gaps;
    for (size_t i = 0; i < marks.size(); ++i) {
        if (marks[i].second <= sign.x)
            before = sign.x - marks[i].second;
        else if (marks[i].first >= sign.br().x && after == INT_MAX)
            after = marks[i].first - sign.br().x;
        if (i > 0 && (marks[i - 1].second <= sign.x) == (marks[i].second <= sign.x))
            gaps.push_back(std::max(0, marks[i].first - marks[i - 1].second));
    }
    if (before == INT_MAX || after == INT_MAX || gaps.empty())
        return false;
    std::sort(gaps.begin(), gaps.end());
    const int usual = std::max(1, gaps[gaps.size() / 2]);
    // A space on each side: twice the room between the letters of the numbers, and at
    // least a third of the sign's width.
    return std::min(before, after) >= 2 * usual && std::min(before, after) * 3 >= sign.width;
}

bool CellReader::isJoinedPlusMinus(const cv::Mat &mark)
{
    // Small or bold, the bar under the cross runs into its stem: the foot is then a bar as
    // wide as the cross's arms, under rows of the stem alone ("+" ends in its stem, "土" in
    // a bar wider than its arms, "士" in one narrower).
    if (mark.rows < 6)
        return false;
    const auto extent = [&mark](int y) {
        std::vector<cv::Point> points;
        cv::findNonZero(mark.row(y), points);
        return points.empty() ? 0 : cv::boundingRect(points).width;
    };
    // The widest run of ink along row `y`: the arms are one bar.
    const auto run = [&mark](int y) {
        int widest = 0, length = 0;
        for (int x = 0; x < mark.cols; ++x) {
            length = mark.at<uchar>(y, x) ? length + 1 : 0;
            widest = std::max(widest, length);
        }
        return widest;
    };
    int foot = mark.rows - 1;
    while (foot > 0 && extent(foot) == 0)
        --foot;
    int arms = 0;
    for (int y = mark.rows / 4; y <= mark.rows * 2 / 3; ++y)
        arms = std::max(arms, run(y));
    // The stem alone above the arms and between them and the bar ("2" has its bowl there).
    int top = 0;
    for (int y = 0; y <= std::max(1, mark.rows / 6); ++y)
        top = std::max(top, extent(y));
    int stem = mark.cols;
    for (int y = foot - 1; y > mark.rows / 2; --y)
        stem = std::min(stem, extent(y));
    const int bar = std::max(extent(foot), foot > 0 ? extent(foot - 1) : 0);
    return bar * 10 >= mark.cols * 8 && arms * 10 >= mark.cols * 8 && bar * 10 >= arms * 9 && bar * 10 <= arms * 12
        && stem * 3 <= mark.cols
        && top > 0 && top * 5 <= mark.cols * 2;
}

bool CellReader::startsWithYen(const cv::Mat &ink)
{
    cv::Mat labels, stats, centroids;
    const int count = cv::connectedComponentsWithStats(ink, labels, stats, centroids, 8, CV_32S);
    int tallest = 0;
    for (int i = 1; i < count; ++i)
        tallest = std::max(tallest, stats.at<int>(i, cv::CC_STAT_HEIGHT));
    // The first letter: the leftmost mark as tall as most of the line.
    int first = 0;
    for (int i = 1; i < count; ++i) {
        if (stats.at<int>(i, cv::CC_STAT_HEIGHT) * 10 >= tallest * 6
            && (first == 0 || stats.at<int>(i, cv::CC_STAT_LEFT) < stats.at<int>(first, cv::CC_STAT_LEFT)))
            first = i;
    }
    if (first == 0)
        return false;
    const cv::Rect box(stats.at<int>(first, cv::CC_STAT_LEFT), stats.at<int>(first, cv::CC_STAT_TOP),
                       stats.at<int>(first, cv::CC_STAT_WIDTH), stats.at<int>(first, cv::CC_STAT_HEIGHT));
    if (box.height < 8)
        return false;
    const cv::Mat own = labels(box) == first;
    // Below where the arms meet a "Y" is its stem alone; a "¥" has bars across it there.
    std::vector<int> widths;
    for (int y = box.height * 3 / 5; y < box.height * 19 / 20; ++y) {
        std::vector<cv::Point> points;
        cv::findNonZero(own.row(y), points);
        if (points.empty())
            return false;
        widths.push_back(cv::boundingRect(points).width);
    }
    if (widths.empty())
        return false;
    const int stem = *std::min_element(widths.begin(), widths.end());
    const int widest = *std::max_element(widths.begin(), widths.end());
    return widest >= std::max(3 * stem, box.width / 2);
}

QString CellReader::asDrawn(const QString &text, const cv::Mat &ink)
{
    QString out = text;
    static const QString plusMinusLookAlikes = QStringLiteral("+士土干");
    const auto lookAlike = [&](QChar c) { return plusMinusLookAlikes.contains(c); };
    const qsizetype readAsOther = std::count_if(out.begin(), out.end(), lookAlike);
    if (readAsOther > 0 && readAsOther == plusMinusSigns(ink)) {
        for (QChar &c : out) {
            if (lookAlike(c))
                c = u'±';
        }
    }
    // A plus before a figure, in a cell of no other Chinese, is no "十".
    static const QRegularExpression tenForPlus(QStringLiteral("^十(?=\\d)"));
    if (out.contains(tenForPlus) && std::count_if(out.begin(), out.end(), isChinese) == 1)
        out[0] = plusMinusSigns(ink) == 1 ? u'±' : u'+';
    // A square or cubic metre drawn as one sign (㎡): its small digit stands over the m's
    // last stem, where the reading makes the m "ni" or "rn" and drops the digit.
    static const QRegularExpression metre(QStringLiteral("(?<=\\d) ?(m|ni|rn|nl|ri)$"));
    if (const QRegularExpressionMatch unit = metre.match(out); unit.hasMatch() && endsInComposedUnit(ink))
        out.replace(unit.capturedStart(), unit.capturedLength(), QStringLiteral("㎡"));
    static const QRegularExpression yBeforeNumber(QStringLiteral("^Y(?=\\d)"));
    if (out.contains(yBeforeNumber) && startsWithYen(ink))
        out[0] = u'¥';
    // A square or cubic unit whose raised digit Tesseract read as a sign or a letter
    // ("km?" before a closing bracket, where the digit is not the line's last mark).
    // Large, it reads as two ("km72").
    static const QRegularExpression power(QStringLiteral("(?<=m)[?z:²³237]{1,2}(?=\\)?$)"));
    if (const QRegularExpressionMatch unit = power.match(out); unit.hasMatch()) {
        cv::Mat labels, stats, centroids;
        const int count = cv::connectedComponentsWithStats(ink, labels, stats, centroids, 8, CV_32S);
        int top = INT_MAX, bottom = -1;
        for (int i = 1; i < count; ++i) {
            top = std::min(top, stats.at<int>(i, cv::CC_STAT_TOP));
            bottom = std::max(bottom, stats.at<int>(i, cv::CC_STAT_TOP) + stats.at<int>(i, cv::CC_STAT_HEIGHT) - 1);
        }
        bool raised = false;
        for (int i = 1; i < count && !raised; ++i) {
            raised = isRaisedDigit(cv::Rect(stats.at<int>(i, cv::CC_STAT_LEFT), stats.at<int>(i, cv::CC_STAT_TOP),
                                            stats.at<int>(i, cv::CC_STAT_WIDTH), stats.at<int>(i, cv::CC_STAT_HEIGHT)),
                                   top, bottom - top + 1, true);
        }
        if (raised) {
            const QString read = unit.captured();
            out.replace(unit.capturedStart(), unit.capturedLength(), read.contains(u'3') || read.contains(u'³') ? u'³' : u'²');
        }
    }
    // A plus-minus between numbers read without the spaces the picture shows around it
    // ("94.1±2.7" for 94.1 ± 2.7).
    static const QRegularExpression closeSign(QStringLiteral("(?<=\\d)±(?=\\d)"));
    if (out.count(u'±') == 1 && out.contains(closeSign)) {
        const std::vector<cv::Rect> signs = plusMinusBoxes(ink);
        if (signs.size() == 1 && setApart(ink, signs.front()))
            out.replace(u'±', QStringLiteral(" ± "));
    }
    // A sign between two numbers stands as far from both: where the reading has a
    // space on one side only, the other was lost ("16.1 ±3.5").
    static const QRegularExpression oneSided(QStringLiteral("(?<=\\d)(?: ([±+×=])(?=\\d)|([±+×=]) (?=\\d))"));
    for (QRegularExpressionMatch m = oneSided.match(out); m.hasMatch(); m = oneSided.match(out))
        out.replace(m.capturedStart(), m.capturedLength(), u' ' + (m.captured(1).isEmpty() ? m.captured(2) : m.captured(1)) + u' ');
    // Only a cell of one line: its first letter is then the leftmost mark.
    const auto firstMark = [&ink] {
        FirstMark mark;
        mark.count = cv::connectedComponentsWithStats(ink, mark.labels, mark.stats, mark.centroids, 8, CV_32S);
        for (int i = 1; i < mark.count; ++i) {
            mark.tallest = std::max(mark.tallest, mark.stats.at<int>(i, cv::CC_STAT_HEIGHT));
            if (mark.first == 0 || mark.left(i) < mark.left(mark.first))
                mark.first = i;
        }
        return mark;
    };
    // A capital I drawn as a bar, read as a small i: an "i" is a short stem under a dot,
    // a word's first mark as tall as its tallest letters with nothing above it, a bar or
    // starting with one, is an "I".
    if (out.size() >= 2 && out[0] == u'i' && out[1].isLower() && !out.contains(u'\n')) {
        const FirstMark mark = firstMark();
        bool alone = mark.first != 0;
        for (int i = 1; i < mark.count && alone; ++i)
            alone = i == mark.first || mark.left(i) >= mark.right(mark.first) || mark.right(i) <= mark.left(mark.first);
        const int height = alone ? mark.stats.at<int>(mark.first, cv::CC_STAT_HEIGHT) : 0;
        if (alone && mark.tallest >= 8 && height * 10 >= mark.tallest * 9 && leadingBar(mark) * 2 < height)
            out[0] = u'I';
    }
    // A dollar sign's stroke stands out above and below the letters beside it; an "S"
    // read as "$" ("$11-D" for S11-D) is no taller than they are.
    if (out.size() >= 2 && out[0] == u'$' && out[1].isLetterOrNumber() && !out.contains(u'\n')) {
        const FirstMark mark = firstMark();
        std::vector<int> heights;
        for (int i = 1; i < mark.count; ++i) {
            if (i != mark.first && mark.stats.at<int>(i, cv::CC_STAT_HEIGHT) * 10 >= mark.tallest * 6)
                heights.push_back(mark.stats.at<int>(i, cv::CC_STAT_HEIGHT));
        }
        std::sort(heights.begin(), heights.end());
        if (mark.first != 0 && !heights.empty() && heights.back() >= 8
            && mark.stats.at<int>(mark.first, cv::CC_STAT_HEIGHT) * 10 <= heights[heights.size() / 2] * 11)
            out[0] = u'S';
    }
    // A small letter is about two thirds as tall as the digits after it, a capital as
    // tall.
    static const QString sizedOnly = QStringLiteral("CcOoSsVvWwXxZz");
    if (out.size() >= 2 && sizedOnly.contains(out[0]) && out[1].isDigit() && !out.contains(u'\n')) {
        const FirstMark mark = firstMark();
        if (mark.first != 0 && mark.tallest >= 8) {
            // At small sizes the letter runs into the digit after it ("v2" one mark), and
            // digits into each other: its height is measured from its left over half the
            // digits' height, which its left side fills in either case.
            std::vector<int> widths;
            for (int i = 1; i < mark.count; ++i) {
                if (i != mark.first && mark.stats.at<int>(i, cv::CC_STAT_HEIGHT) * 10 >= mark.tallest * 9)
                    widths.push_back(mark.stats.at<int>(i, cv::CC_STAT_WIDTH));
            }
            std::sort(widths.begin(), widths.end());
            const int width = mark.stats.at<int>(mark.first, cv::CC_STAT_WIDTH);
            const int letter = std::min({width, widths.empty() ? width : widths[widths.size() / 2], std::max(2, mark.tallest / 2)});
            std::vector<cv::Point> points;
            cv::findNonZero(mark.labels(cv::Rect(mark.left(mark.first), 0, letter, ink.rows)) == mark.first, points);
            const int height = cv::boundingRect(points).height;
            if (height * 10 <= mark.tallest * 8)
                out[0] = out[0].toLower();
            else if (height * 10 >= mark.tallest * 9)
                out[0] = out[0].toUpper();
        }
    }
    return out;
}

bool CellReader::endsInComposedUnit(const cv::Mat &ink)
{
    const LineMarks marks(ink);
    if (marks.line < 8)
        return false;
    const auto right = [&](int i) { return marks.stats.at<int>(i, cv::CC_STAT_LEFT) + marks.width(i); };
    int last = 0;
    for (int i = 1; i < marks.count; ++i) {
        if (last == 0 || right(i) > right(last))
            last = i;
    }
    // Small: under half the line, and up where a raised digit is.
    if (last == 0 || marks.height(last) * 2 > marks.line || marks.height(last) * 5 < marks.line
        || (marks.below(last) + marks.height(last)) * 2 > marks.line)
        return false;
    // Over the last stem of a small letter: a raised digit of its own ("m²") stands right
    // of the letter.
    const int left = marks.stats.at<int>(last, cv::CC_STAT_LEFT);
    for (int i = 1; i < marks.count; ++i) {
        if (i != last && marks.stats.at<int>(i, cv::CC_STAT_LEFT) < left && right(i) > left
            && marks.below(i) * 4 >= marks.line && marks.height(i) * 2 >= marks.line)
            return true;
    }
    return false;
}

QString CellReader::superscripts(cv::Mat &letters, const cv::Mat &letterInk)
{
    static const QString raised = QStringLiteral("⁰¹²³⁴⁵⁶⁷⁸⁹");
    cv::Mat labels, stats, centroids;
    const int count = cv::connectedComponentsWithStats(letterInk, labels, stats, centroids, 8, CV_32S);
    if (count < 3)
        return {};
    int top = INT_MAX, bottom = -1;
    for (int i = 1; i < count; ++i) {
        top = std::min(top, stats.at<int>(i, cv::CC_STAT_TOP));
        bottom = std::max(bottom, stats.at<int>(i, cv::CC_STAT_TOP) + stats.at<int>(i, cv::CC_STAT_HEIGHT) - 1);
    }
    const int line = bottom - top + 1;
    // The rightmost component, and whether everything else stands left of it.
    int last = 0;
    for (int i = 1; i < count; ++i) {
        if (last == 0 || stats.at<int>(i, cv::CC_STAT_LEFT) > stats.at<int>(last, cv::CC_STAT_LEFT))
            last = i;
    }
    cv::Rect box(stats.at<int>(last, cv::CC_STAT_LEFT), stats.at<int>(last, cv::CC_STAT_TOP),
                 stats.at<int>(last, cv::CC_STAT_WIDTH), stats.at<int>(last, cv::CC_STAT_HEIGHT));
    for (int i = 1; i < count; ++i) {
        if (i != last && stats.at<int>(i, cv::CC_STAT_LEFT) + stats.at<int>(i, cv::CC_STAT_WIDTH) > box.x + 1)
            return {};
    }
    // A digit's size, raised (its foot in the upper three fifths of the line), taller than
    // wide (a degree sign is round, an apostrophe small).
    const auto isRaised = [&](const cv::Rect &b) { return isRaisedDigit(b, top, line); };
    if (!isRaised(box)) {
        // Small letters run the raised digit into the letter before it ("m²" one blot):
        // the columns at the end whose ink all stands high, right after a stroke of a
        // small letter, from below the digit's top down to the foot of the line. Where the
        // right side only of a letter or digit is high ("7", "P", "F", "T"), the stroke
        // before comes down gradually, or not to the foot, or starts at the top.
        const cv::Mat own = labels(box) == last;
        const auto lowest = [&](int x) {
            for (int y = own.rows - 1; y >= 0; --y) {
                if (own.at<uchar>(y, x))
                    return box.y + y;
            }
            return -1;
        };
        const auto highest = [&](int x) {
            for (int y = 0; y < own.rows; ++y) {
                if (own.at<uchar>(y, x))
                    return box.y + y;
            }
            return INT_MAX;
        };
        int from = own.cols;
        while (from > 0 && (lowest(from - 1) - top) * 5 < line * 3)
            --from;
        if (from == own.cols || from == 0 || lowest(from - 1) < top + line * 4 / 5)
            return {};
        std::vector<cv::Point> points;
        cv::findNonZero(own.colRange(from, own.cols), points);
        const cv::Rect end = cv::boundingRect(points);
        const int stroke = from - 1;
        box = cv::Rect(box.x + from + end.x, box.y + end.y, end.width, end.height);
        if (!isRaised(box) || highest(stroke) * 3 <= box.y * 3 + box.height)
            return {};
    }
    const int pad = std::max(2, box.height / 3);
    const cv::Rect around = cv::Rect(box.x - pad, box.y - pad, box.width + 2 * pad, box.height + 2 * pad)
        & cv::Rect(0, 0, letters.cols, letters.rows);
    // Alone: the letter it touched left out.
    cv::Mat alone = letters(around).clone();
    alone.colRange(0, std::clamp(box.x - around.x, 0, alone.cols)).setTo(255);
    // A digit a few pixels tall reads differently at each enlargement: the first size
    // that gives one digit.
    QString digit;
    for (const double height : {24.0, 32.0, 40.0, 18.0}) {
        digit = readAgain(Others::digits, framed(alone, height / box.height), Mode::character);
        if (digit.size() == 1 && digit.front().isDigit())
            break;
    }
    if (digit.size() != 1 || !digit.front().isDigit())
        return {};
    letters(box).setTo(255);
    return raised.at(digit.front().digitValue());
}

QString CellReader::readHarder(const cv::Mat &letters, double scale, bool block)
{
    const Mode mode = block ? Mode::block : Mode::line;
    const cv::Mat picture = framed(letters, scale);
    // Heavy strokes thinned: bold letters at the reading size run together.
    cv::Mat thinner;
    cv::dilate(picture, thinner, cv::getStructuringElement(cv::MORPH_RECT, {3, 3}));
    // Strokes thinned down to those of regular letters at the reading size: bold ones
    // of small letters come out of the enlargement too heavy for the 3x3 thinning.
    cv::Mat thinned, thinnest;
    {
        cv::Mat dark = picture < 128;
        cv::Mat distance;
        cv::distanceTransform(dark, distance, cv::DIST_L2, 3);
        const double mean = cv::countNonZero(dark) > 0 ? cv::mean(distance, dark)[0] : 0;
        const int stroke = int(std::lround(4 * mean));
        const int k = (stroke - readingLineHeight / 10 + 1) | 1;
        if (k >= 5) {
            cv::dilate(picture, thinned, cv::getStructuringElement(cv::MORPH_ELLIPSE, {k - 2, k - 2}));
            cv::dilate(picture, thinnest, cv::getStructuringElement(cv::MORPH_ELLIPSE, {k, k}));
        }
    }
    const struct Try {
        std::optional<Others::Language> language; // none: both at once
        cv::Mat picture;
        Mode mode;
    } tries[] = {
        {std::nullopt, picture, block ? Mode::line : Mode::word},
        {std::nullopt, thinner, mode},
        {std::nullopt, framed(letters, scale * 0.7), mode},
        {std::nullopt, framed(letters, scale * 1.4), mode},
        {Others::chinese, picture, mode},
        {Others::english, picture, mode},
        {std::nullopt, thinned, mode},
        {Others::chinese, thinned, mode},
        {std::nullopt, thinnest, mode},
        {Others::chinese, thinnest, mode},
    };
    for (const Try &t : tries) {
        if (t.picture.empty())
            continue;
        const QString text = t.language ? readAgain(*t.language, t.picture, t.mode) : recognise(*m_mixed, t.picture, t.mode).text;
        if (!text.isEmpty())
            return text;
    }
    return {};
}

CellReader::Result CellReader::read(const cv::Mat &gray, const cv::Mat &ink, const cv::Rect &box, int textHeight)
{
    const cv::Rect inside = box & cv::Rect(0, 0, gray.cols, gray.rows);
    if (inside.width < 2 || inside.height < 2)
        return {};
    std::vector<cv::Point> points;
    cv::findNonZero(ink(inside), points);
    if (points.size() < 3)
        return {};
    const cv::Rect letters = cv::boundingRect(points);
    const int pad = std::max(2, textHeight / 4);
    cv::Rect crop(letters.x - pad, letters.y - pad, letters.width + 2 * pad, letters.height + 2 * pad);
    crop &= cv::Rect(0, 0, inside.width, inside.height);

    // Black letters on white, whatever the cell's colours: the ink says where letters are.
    const cv::Mat piece = gray(inside)(crop);
    const cv::Mat letterInk = filledInk(piece, ink(inside)(crop), textHeight);
    cv::Mat stretched = blackOnWhite(piece, letterInk);

    // Ink worth reading: a mark at least a third of a letter tall or half of one wide (a
    // dash), not a speck left of a line.
    const bool inked = letters.height >= std::max(2, textHeight / 3) || letters.width >= std::max(3, textHeight / 2);

    const std::vector<Band> lines = textLines(letterInk, textHeight);
    const bool block = lines.size() > 1;
    std::vector<int> heights;
    for (const Band &line : lines)
        heights.push_back(line.height());
    std::sort(heights.begin(), heights.end());
    const int lineHeight = heights.empty() ? letters.height : heights[heights.size() / 2];
    // Lines of only short letters ("one") measure lower than their letters' size.
    const double scale = readingScale(std::max(lineHeight, textHeight * 3 / 4));

    const QString raised = block || !inked ? QString() : superscripts(stretched, letterInk);
    const cv::Mat picture = framed(stretched, scale);
    Reading reading = recognise(*m_mixed, picture, block ? Mode::block : Mode::line);
    if (!block && isUnsureLatin(reading.words)) {
        // Bold capitals enlarged to the reading size come out as heavy as small letters
        // ("Item" read "item"): Tesseract reads them surely a little smaller.
        Reading smaller = recognise(*m_mixed, framed(stretched, scale * 0.75), Mode::line);
        if (!smaller.words.isEmpty() && least(smaller.words) >= least(reading.words) + 10
            && smaller.text.compare(reading.text, Qt::CaseInsensitive) == 0)
            reading = std::move(smaller);
    }
    QString text = reading.text;
    if (!block) {
        // Tesseract places Chinese characters too loosely to measure them by its boxes; a
        // cell of one character is measured by its ink instead.
        if (reading.words.size() == 1 && reading.words.first().text.size() == 1)
            reading.words.first().squareness = double(letters.width) / std::max(1, letters.height);
        const auto any = [&](bool (*doubtful)(const Word &)) {
            return std::any_of(reading.words.begin(), reading.words.end(), doubtful);
        };
        if (any(mayBeChinese)) {
            // In Chinese alone; heavy strokes thinned when that still gives no Chinese
            // (bold characters run together at the reading size).
            text = preferChinese(reading.words, readAgain(Others::chinese, picture, Mode::line));
            if (!std::any_of(text.begin(), text.end(), isIdeograph)) {
                cv::Mat thinner;
                cv::dilate(picture, thinner, cv::getStructuringElement(cv::MORPH_RECT, {3, 3}));
                for (const cv::Mat &other : {thinner, framed(stretched, scale * 1.6)}) {
                    const QString again = preferChinese(reading.words, readAgain(Others::chinese, other, Mode::line));
                    if (std::any_of(again.begin(), again.end(), isIdeograph)) {
                        text = again;
                        break;
                    }
                }
            }
        }
        else if (isLatinOfChineseInk(reading.words, letterInk)) {
            const QString again = readAgain(Others::chinese, picture, Mode::line);
            if (std::any_of(again.begin(), again.end(), isIdeograph)
                && std::none_of(again.begin(), again.end(), [](QChar c) { return isAsciiLetter(c); }))
                text = again;
        }
        else if (reading.words.size() == 1 && isDoubtfulChinese(reading.words.first()))
            text = preferEnglish(reading.words, readAgain(Others::english, picture, Mode::line));
        else if (reading.words.size() == 1 && isShortForChinese(reading.words.first(), letters.height, textHeight)) {
            const QString english = readAgain(Others::english, picture, Mode::line);
            if (english.size() == 1 && isAsciiLetter(english.front()))
                text = english;
        }
        // A small letter alone read again in Chinese stays a letter.
        if (text != reading.text && reading.words.size() == 1 && isAsciiWord(reading.text)
            && isShortForChinese({text, 0, double(letters.width) / std::max(1, letters.height)}, letters.height, textHeight))
            text = reading.text;

        // More Chinese characters than the ink has room for: a character read as two.
        const int room = chineseRoom(letters.width, std::max(lineHeight, textHeight));
        if (std::all_of(text.begin(), text.end(), isIdeograph) && text.size() > room) {
            const QString again = readAgain(Others::chinese, picture, Mode::line);
            if (!again.isEmpty() && std::all_of(again.begin(), again.end(), isIdeograph)
                && std::abs(again.size() - room) < std::abs(text.size() - room))
                text = again;
        }
        // A tick, whatever Tesseract made of it ("V", "/", a character).
        if (text.size() <= 2 && isCheckMark(letterInk))
            text = QStringLiteral("✓");
    }
    if (text.isEmpty() && inked) {
        text = readHarder(stretched, scale, block);
        // Read other ways, Chinese characters come out as Latin letters too.
        QList<Word> words;
        for (const QString &word : text.split(u' ', Qt::SkipEmptyParts))
            words.append({word});
        if (!block && isLatinOfChineseInk(words, letterInk)) {
            cv::Mat thinner;
            cv::dilate(picture, thinner, cv::getStructuringElement(cv::MORPH_RECT, {3, 3}));
            for (const cv::Mat &other : {picture, thinner}) {
                const QString again = readAgain(Others::chinese, other, Mode::line);
                if (std::any_of(again.begin(), again.end(), isIdeograph)
                    && std::none_of(again.begin(), again.end(), [](QChar c) { return isAsciiLetter(c); })) {
                    text = again;
                    break;
                }
            }
        }
    }
    // A line of Latin letters and digits Tesseract was unsure of, read again in the Latin
    // script's model: Debian's English and Chinese models read a plain "SO-97180" as
    // "90-97180" or "S$O-97180", "LGPL-2.1" as "LGPL2.1", "Q1" as "Ql". Taken where that
    // model is about as sure and changes no digit the first reading saw. A number alone
    // keeps its digits whatever the second reading says: it is not read again.
    if (!block && !text.isEmpty() && text == reading.text && least(reading.words) < 92 && !isPlainNumber(text)
        && std::none_of(text.begin(), text.end(), isChinese)) {
        Reading latin;
        m_others->read(Others::latin, [&](tesseract::TessBaseAPI &api) {
            latin = recognise(api, picture, Mode::line);
            return latin.text;
        });
        if (!latin.words.isEmpty() && least(latin.words) + 2 >= least(reading.words) && keepsDigits(text, latin.text)) {
            text = latin.text;
            // How sure the reading taken is, not the one it replaced.
            reading.words = latin.words;
        }
    }
    // A comma or full stop Tesseract ends the line with where the picture has none
    // ("周杰，" from large characters of a fixed-width font, read a second time).
    static const QString marks = QStringLiteral("，。、,.");
    if (!block && text.size() > 1 && marks.contains(text.back()) && !endsInMark(letterInk))
        text = text.chopped(1).trimmed();
    // Accents the reading dropped: a word of Latin letters read again in the Latin script
    // (a model loaded only then), taken where it differs only by them.
    const bool latinWord = std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x250; })
        && std::count_if(text.begin(), text.end(), [](QChar c) { return c.isLetter(); }) >= 2;
    if (!block && latinWord && marksAbove(letterInk) > marksAbove(text)) {
        const QString accented = readAgain(Others::latin, picture, Mode::line);
        if (accented != text && withoutAccents(accented) == withoutAccents(text))
            text = accented;
    }
    // Every line read again by the network that reads Chinese at screen size far better
    // than Tesseract's Debian models ("黎洗" for 黎浩; "mB", "RIK" or "8A" where Tesseract
    // saw no Chinese at all). Its reading is taken where it reads Chinese surely, or where
    // it reads the letters Tesseract lost at a word's start or end or misread ("grpe",
    // "kem" for Item in bold white on a band), or a code's letters Tesseract took for
    // digits ("90-60751" for SO-60751: its figures then differ, and the cell is marked).
    // Elsewhere Tesseract's reading stays (its letters, symbols and units put right by the
    // checks above), and the network checks its figures.
    TextLineNet::Reading second;
    const QString before = text;
    bool taken = false;
    if (!block && inked && text != QStringLiteral("✓")) {
        if (const TextLineNet *reader = m_others->net()) {
            second = reader->read(stretched);
            if (std::any_of(second.text.begin(), second.text.end(), isIdeograph) && second.leastSure >= netTakenFrom) {
                text = withSpacesOf(tidy(second.text), text);
                taken = true;
            }
            else if (second.leastSure >= netTakenFrom
                     && (lostLetters(text, second.text) || misreadLetters(text, second.text)
                         || misreadPrefix(text, second.text))) {
                text = second.text;
                taken = true;
            }
        }
    }
    if (!block) {
        const QString drawn = asDrawn(text, letterInk);
        // Blurred, a small i's dot runs into its stem, a bar as tall as the line to the
        // ink: where the network is sure of a small i as well, it stays one ("icu").
        const bool blurredDot = drawn.startsWith(u'I') && text.startsWith(u'i') && second.text.startsWith(u'i')
            && second.leastSure >= 0.9f;
        text = blurredDot ? u'i' + drawn.mid(1) : drawn;
    }
    // The network sees the bar under a plus-minus that a small or blurred picture loses to
    // Tesseract and the ink ("+0.1%" for ±0.1%), and no data sheet's row may hold another
    // to doubt it by: where its reading is this one with those pluses barred, it is taken;
    // where it has more of them otherwise, the cell is marked below.
    bool barLost = false;
    if (!second.text.isEmpty() && second.leastSure >= netTakenFrom && second.text.count(u'±') > text.count(u'±')) {
        const QString barred = QString(text).replace(u'+', u'±');
        if (QString(barred).remove(u' ') == QString(second.text).remove(u' '))
            text = barred;
        else
            barLost = true;
    }
    if (!text.isEmpty() && !text.endsWith(u'㎡'))
        text += raised;
    float digitConfidence = 100;
    float digitSymbolConfidence = 100;
    for (const Word &word : reading.words) {
        if (std::any_of(word.text.begin(), word.text.end(), [](QChar c) { return c.isDigit(); }))
            digitConfidence = std::min(digitConfidence, word.confidence);
        digitSymbolConfidence = std::min(digitSymbolConfidence, word.leastSureDigit);
    }
    if (!second.text.isEmpty()) {
        // Where the two disagree on a figure, one of them changed a number: the cell is
        // marked. Their agreeing clears no doubt: both drop a unit's raised digit alike.
        const QString first = figuresOf(taken ? before : text);
        const QString other = figuresOf(second.text);
        const auto digit = [](QChar c) { return c.isDigit(); };
        const bool figures = std::any_of(first.begin(), first.end(), digit) || std::any_of(other.begin(), other.end(), digit);
        if ((figures && first != other) || barLost)
            digitConfidence = digitSymbolConfidence = 0;
    }
    // Chinese characters have marks of their own above their other strokes (the top of 节).
    const bool figure = std::any_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); })
        && std::none_of(text.begin(), text.end(), isChinese);
    bool endsInMark = false;
    const bool markMissing = !block && figure
        && ((marksAbove(letterInk, &endsInMark) > marksAbove(text) && endsInMark) || dashes(letterInk) > dashes(text));
    return {text, text.isEmpty() && inked, digitConfidence, digitSymbolConfidence, markMissing};
}

void CellReader::useChineseDegrees(QList<QString *> cells)
{
    if (std::none_of(cells.begin(), cells.end(), [](const QString *text) {
            return std::any_of(text->begin(), text->end(), isIdeograph);
        }))
        return;
    static const QRegularExpression celsius(QStringLiteral("(?<=\\d) ?°C(?![A-Za-z])"));
    for (QString *text : cells)
        text->replace(celsius, QStringLiteral("℃"));
}

bool CellReader::lostLetters(const QString &first, const QString &second)
{
    const QString a = QString(first).remove(u' ').toCaseFolded();
    const QString b = QString(second).remove(u' ').toCaseFolded();
    if (a.isEmpty() || b.size() <= a.size())
        return false;
    const auto letters = [](QStringView part) {
        return std::all_of(part.begin(), part.end(), [](QChar c) { return c.isLetter() && c.unicode() < 0x250; });
    };
    return (b.startsWith(a) && letters(QStringView(b).mid(a.size())))
        || (b.endsWith(a) && letters(QStringView(b).first(b.size() - a.size())));
}

bool CellReader::misreadLetters(const QString &first, const QString &second)
{
    // What is not a letter (digits, signs), which the figures' check and the ink answer
    // for, and the letters with case, accents and the strokes both readers confuse (I and
    // l) set aside.
    const auto signs = [](const QString &text) {
        QString out;
        for (const QChar c : text) {
            if (!c.isLetter() && !c.isSpace())
                out += c;
        }
        return out;
    };
    const auto letters = [](const QString &text) {
        QString out;
        for (const QChar c : withoutAccents(text)) {
            if (c.isLetter())
                out += c;
        }
        return out;
    };
    const auto alike = [](QChar x, QChar y) {
        return x.toCaseFolded() == y.toCaseFolded() || ((x == u'I' || x == u'l') && (y == u'I' || y == u'l'));
    };
    const auto latin = [](const QString &text) {
        return std::all_of(text.begin(), text.end(), [](QChar c) { return !c.isLetter() || c.unicode() < 0x250; });
    };
    const auto words = [](const QString &text) { return text.split(u' ', Qt::SkipEmptyParts).size(); };
    const QString a = letters(first), b = letters(second);
    const bool same = a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), alike);
    return a.size() >= 2 && b.size() >= 2 && !same && latin(first) && latin(second) && signs(first) == signs(second)
        && words(first) == words(second);
}

bool CellReader::misreadPrefix(const QString &first, const QString &second)
{
    static const QRegularExpression code(QStringLiteral("^([A-Za-z]{1,4})([-_/#.]?\\d[\\d\\-_/.]*)$"));
    static const QRegularExpression lookAlikes(QStringLiteral("^(?=.*[0-9$§])[0-9A-Za-z$§]+$"));
    const QRegularExpressionMatch m = code.match(second);
    if (!m.hasMatch() || !first.endsWith(m.captured(2)))
        return false;
    const QString prefix = first.chopped(m.captured(2).size());
    return !prefix.isEmpty() && prefix.size() <= m.captured(1).size() + 1 && prefix != m.captured(1)
        && prefix.contains(lookAlikes);
}

QString CellReader::withSpacesOf(const QString &text, const QString &spaced)
{
    const QList<ScriptChange> wanted = scriptChanges(spaced);
    const QList<ScriptChange> changes = scriptChanges(text);
    if (wanted.size() != changes.size())
        return text;
    QString out;
    qsizetype from = 0;
    for (qsizetype k = 0; k < changes.size(); ++k) {
        out += QStringView(text).sliced(from, changes[k].last + 1 - from);
        if (wanted[k].spaced)
            out += u' ';
        from = changes[k].next;
    }
    return out + QStringView(text).sliced(from);
}

QString CellReader::tidy(const QString &raw)
{
    QStringList lines;
    for (const QString &line : raw.split(u'\n')) {
        const QString simple = line.simplified();
        if (simple.isEmpty())
            continue;
        QString out;
        for (qsizetype i = 0; i < simple.size(); ++i) {
            const QChar c = simple[i];
            if (c == u' ' && i > 0 && i + 1 < simple.size() && isChinese(simple[i - 1]) && isChinese(simple[i + 1]))
                continue;
            out += c;
        }
        // Tesseract leaves a space where a fixed-width font spaces out a number's comma
        // or point ("¥18 ,154"), and reads the yuan sign before an amount as "Y".
        static const QRegularExpression spacedNumber(QStringLiteral("(?<=\\d) (?=[,.] ?\\d)|(?<=\\d[,.]) (?=\\d)"));
        static const QRegularExpression yuan(QStringLiteral("^Y(?=\\d{1,3}([, ]\\d{3})+(\\.\\d+)?$)"));
        // Yuan amounts are grouped by commas: a space between groups of three is a comma
        // that was not seen.
        static const QRegularExpression yuanAmount(QStringLiteral("^¥\\d{1,3}([, ]\\d{3})+(\\.\\d+)?$"));
        while (out.contains(spacedNumber))
            out.remove(spacedNumber);
        out.replace(yuan, QStringLiteral("¥"));
        if (yuanAmount.match(out).hasMatch())
            out.replace(u' ', u',');
        // A colon between Chinese words is the full-width one, read as an ASCII colon
        // with room on both sides ("单位 : 元").
        static const QRegularExpression colon(QStringLiteral("(?<=[\\x{3400}-\\x{9FFF}]) ?[:：] ?(?=[\\x{3400}-\\x{9FFF}])"));
        out.replace(colon, QStringLiteral("："));
        // A zero that starts a word of small letters is a capital O ("0pen", "0wner":
        // fixed-width fonts draw both alike); "0x1f" stays.
        // A bar before small letters is an l ("|z4").
        static const QRegularExpression barForL(QStringLiteral("(?<![A-Za-z0-9])\\|(?=[a-z])"));
        out.replace(barForL, QStringLiteral("l"));
        static const QRegularExpression zeroForO(QStringLiteral("(?<![A-Za-z0-9.,])0(?=[a-wyz][a-z]+(?![A-Za-z0-9]))"));
        out.replace(zeroForO, QStringLiteral("O"));
        // A capital I drawn as a bar is read as an l where nothing taller stands beside
        // it; no English word starts with an l before these consonants ("ltem", "lndex").
        static const QRegularExpression lForI(QStringLiteral("(?<![A-Za-z0-9])l(?=[cdfgkmnpqrstvwz][a-z]{2,}(?![A-Za-z0-9]))"));
        out.replace(lForI, QStringLiteral("I"));
        lines.append(out);
    }
    return lines.join(u'\n');
}

bool CellReader::isDoubtfulLatin(const Word &word)
{
    // Tesseract was unsure of it, or its letters are as wide as they are tall. Letters
    // and digits that wide together ("a8") are Chinese characters misread too.
    if (isLatinWord(word.text))
        return word.confidence < 75 || word.squareness > 0.85;
    const bool lettersAndDigits = isAsciiWord(word.text) && std::any_of(word.text.begin(), word.text.end(), [](QChar c) {
        return c.isLetter();
    });
    return lettersAndDigits && word.squareness > 0.95;
}

bool CellReader::isDoubtfulNumber(const Word &word)
{
    // Digits as wide as tall that Tesseract was unsure of ("28" for 华南); digits of
    // a number are narrower, or read surely where they are wide.
    const bool digits = !word.text.isEmpty() && std::all_of(word.text.begin(), word.text.end(), [](QChar c) {
        return c >= u'0' && c <= u'9';
    });
    return digits && word.confidence < 60 && word.squareness > 0.85;
}

bool CellReader::mayBeChinese(const Word &word)
{
    return isDoubtfulLatin(word) || isDoubtfulNumber(word);
}

bool CellReader::isDoubtfulChinese(const Word &word)
{
    return word.text.size() == 1 && isChineseWord(word.text) && word.squareness < 0.85;
}

QString CellReader::preferChinese(const QList<Word> &first, const QString &second)
{
    return preferOther(first, second, mayBeChinese, isChineseWord);
}

QString CellReader::preferEnglish(const QList<Word> &first, const QString &second)
{
    return preferOther(first, second, isDoubtfulChinese, isAsciiWord);
}

QString CellReader::preferOther(const QList<Word> &first, const QString &second,
                                const std::function<bool(const Word &)> &doubtful,
                                const std::function<bool(const QString &)> &expected)
{
    QStringList words;
    for (const Word &word : first)
        words.append(word.text);
    const QStringList other = second.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    // As many words in both: word by word, with the first reading's spaces.
    if (other.size() == words.size()) {
        QString out;
        for (qsizetype i = 0; i < words.size(); ++i) {
            if (i > 0 && first[i].spaceBefore)
                out += u' ';
            out += doubtful(first[i]) && expected(other[i]) ? other[i] : words[i];
        }
        return tidy(out);
    }
    qsizetype start = 0;
    while (start < words.size() && start < other.size() && words[start] == other[start])
        ++start;
    qsizetype end = 0;
    while (end < words.size() - start && end < other.size() - start
           && words[words.size() - 1 - end] == other[other.size() - 1 - end])
        ++end;
    const qsizetype middle = words.size() - start - end;
    const QStringList replacement = other.mid(start, other.size() - start - end);
    bool replace = middle > 0 && !replacement.isEmpty();
    for (qsizetype i = start; replace && i < start + middle; ++i)
        replace = doubtful(first[i]);
    for (const QString &word : replacement)
        replace = replace && expected(word);
    // Each word with the space the picture shows before it; the replacing words take the
    // spaces of the words they replace at either end.
    QList<bool> spaces;
    for (const Word &word : first)
        spaces.append(word.spaceBefore);
    if (replace) {
        words = words.mid(0, start) + replacement + words.mid(words.size() - end);
        QList<bool> replaced = spaces.mid(0, start);
        for (qsizetype i = 0; i < replacement.size(); ++i)
            replaced.append(i == 0 ? spaces[start] : true);
        replaced.append(spaces.mid(spaces.size() - end));
        spaces = replaced;
    }
    QString out;
    for (qsizetype i = 0; i < words.size(); ++i) {
        if (i > 0 && spaces[i])
            out += u' ';
        out += words[i];
    }
    return tidy(out);
}
