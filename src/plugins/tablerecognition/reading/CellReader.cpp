#include "CellReader.h"

#include "CellText.h"
#include "InkShapes.h"
#include "LineNetQueue.h"
#include "TextLineNet.h"

#include <QDir>
#include <QFileInfo>
#include <QRect>
#include <QRegularExpression>

#include <opencv2/imgproc.hpp>
#include <fcntl.h>
#include <omp.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <optional>

namespace {

// A turn between Chinese and a word of Latin letters, where `before`'s character at `b`
// meets `after`'s at `a`: a letter alone is a figure ("型号B"), not a word.
bool isLetterTurn(const QString &before, qsizetype b, const QString &after, qsizetype a)
{
    const QChar last = before[b];
    const QChar next = after[a];
    return ((CellText::isIdeograph(last) && CellText::isAsciiLetter(next))
            || (CellText::isAsciiLetter(last) && CellText::isIdeograph(next)))
        && !CellText::isLoneLetter(before, b) && !CellText::isLoneLetter(after, a);
}

constexpr int border = 12;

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

// Whether a space Tesseract read between letters `gap` pixels apart at the reading size
// surely stands: a typed space beside a Latin word or a sign may be narrower than a
// quarter of the line ("高明 Wuhan", "70g 500张"), but the letters of one word, also a
// Chinese character beside a Latin letter, stand up to a fifth of it apart ("距离km" in
// bold).
bool apartAsRead(int gap)
{
    return gap * 5 > CellReader::readingLineHeight;
}

} // namespace

namespace {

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
    return word.text.size() == 1 && CellText::isIdeograph(word.text.front()) && height * 10 < textHeight * 8 && word.squareness < 1.2;
}

// Words of Latin letters only that the ink has far more marks for than they have letters:
// a Latin letter is one mark (with the dot of an i or j two), a Chinese character is
// strokes apart ("梁杰" read "RE" has five marks).
bool isLatinOfChineseInk(const QList<CellReader::Word> &words, const cv::Mat &ink)
{
    if (words.isEmpty() || !std::all_of(words.begin(), words.end(), [](const CellReader::Word &word) { return CellText::isLatinWord(word.text); }))
        return false;
    int letters = 0;
    for (const CellReader::Word &word : words) {
        for (const QChar c : word.text)
            letters += CellText::isAsciiLetter(c) ? (c == u'i' || c == u'j' ? 2 : 1) : 0;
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
        && std::all_of(words.begin(), words.end(), [](const CellReader::Word &word) { return CellText::isLatinWord(word.text); });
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

namespace {
std::atomic<int> loadedInstances = 0;
} // namespace

int CellReader::instancesLoaded()
{
    return loadedInstances;
}

namespace {

// Tesseract reads a model's file into a buffer and copies it twice more before it holds its
// word list, each copy on pages new to the process; a model in one language is handed to it
// mapped from the file instead, which saves one copy and the read. That is most of a second
// for the Latin script's model (85 MB, nearly all of it its word list) on a busy machine.
int initialise(tesseract::TessBaseAPI &api, const QByteArray &path, const QByteArray &languages)
{
    if (!languages.contains('+')) {
        const QByteArray file = path + '/' + languages + ".traineddata";
        const int fd = ::open(file.constData(), O_RDONLY | O_CLOEXEC);
        struct stat about {};
        if (fd >= 0 && ::fstat(fd, &about) == 0 && about.st_size > 0 && about.st_size < INT_MAX) {
            void *mapped = ::mmap(nullptr, size_t(about.st_size), PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
            ::close(fd);
            if (mapped != MAP_FAILED) {
                const int result = api.Init(static_cast<const char *>(mapped), int(about.st_size), languages.constData(),
                                            tesseract::OEM_LSTM_ONLY, nullptr, 0, nullptr, nullptr, false, nullptr);
                ::munmap(mapped, size_t(about.st_size));
                return result;
            }
        } else if (fd >= 0) {
            ::close(fd);
        }
    }
    return api.Init(path.constData(), languages.constData(), tesseract::OEM_LSTM_ONLY);
}

} // namespace

std::unique_ptr<tesseract::TessBaseAPI> CellReader::load(const QByteArray &languages, QString *error)
{
    auto api = std::make_unique<tesseract::TessBaseAPI>();
    const QByteArray path = QFile::encodeName(dataPath());
    // Tesseract's own notes ("Invalid resolution" and the like) go nowhere.
    api->SetVariable("debug_file", "/dev/null");
    if (initialise(*api, path, languages) != 0) {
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
    ++loadedInstances;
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

bool CellReader::Others::allTried()
{
    // Never waits: an instance in use or loading counts as not yet there.
    for (Slot &slot : m_slots) {
        std::unique_lock lock(slot.mutex, std::try_to_lock);
        if (!lock.owns_lock() || !slot.tried)
            return false;
    }
    std::unique_lock lock(m_netMutex, std::try_to_lock);
    return lock.owns_lock() && m_netTried;
}

bool CellReader::Others::netTried()
{
    std::unique_lock lock(m_netMutex, std::try_to_lock);
    return lock.owns_lock() && m_netTried;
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
    // Several cells are read at once already: Tesseract's own threads (it asks for four,
    // whatever the thread count says) would only fight over the same cores and spin waiting
    // for each other, which on a busy machine made a few cells take minutes. OpenMP keeps
    // the setting per thread, so it is made on whichever thread reads.
    omp_set_max_active_levels(0);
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
    // Tesseract's words, taken once: the lines' turns between Chinese and figures are
    // measured on them before they are spaced and joined.
    struct TessWord {
        QString text; // trimmed
        QRect box;
        bool boxed = false; // Tesseract gave it a box
        bool lineStart = false;
        float confidence = 0;
        float leastSureDigit = 100;
    };
    QList<TessWord> tessWords;
    if (std::unique_ptr<tesseract::ResultIterator> it{api.GetIterator()}) {
        do {
            std::unique_ptr<char[]> text(it->GetUTF8Text(tesseract::RIL_WORD));
            if (!text)
                continue;
            TessWord word;
            word.text = QString::fromUtf8(text.get()).trimmed();
            int left = 0, top = 0, right = 0, bottom = 0;
            word.boxed = it->BoundingBox(tesseract::RIL_WORD, &left, &top, &right, &bottom);
            word.box = QRect(QPoint(left, top), QPoint(right, bottom));
            word.lineStart = it->IsAtBeginningOf(tesseract::RIL_TEXTLINE);
            word.confidence = it->Confidence(tesseract::RIL_WORD);
            word.leastSureDigit = leastSureDigit(*it);
            tessWords.append(word);
        } while (it->Next(tesseract::RIL_WORD));
    }
    // The words of each line, to know before spacing them whether Chinese and figures take
    // turns in it.
    QList<QString> lineTexts;
    for (const TessWord &word : std::as_const(tessWords)) {
        if (word.lineStart || lineTexts.isEmpty())
            lineTexts.append(QString());
        lineTexts.last() += word.text;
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
                const bool changes = CellText::isChinese(before.text.front()) != CellText::isChinese(after.text.front());
                // A number and a word beside it ("Total 62", "960 m"), the space between
                // them lost; letters and digits of one word ("hr1", "E4524") stand closer.
                const bool numberAndWord = (CellText::isAsciiLetter(before.text.back()) && after.text.front().isDigit())
                    || (before.text.back().isDigit() && CellText::isAsciiLetter(after.text.front()));
                // A figure: digits, or a letter alone beside the Chinese ("型号B").
                const auto letterAt = [&inside](qsizetype at) {
                    return at >= 0 && at < inside.size() && CellText::isAsciiLetter(inside[at].text.front());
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
    // Where a line turns between Chinese and figures, a word processor sets room of its
    // own at every turn, alike; typed spaces stand at some turns and the others all but
    // touch ("USB-C 扩展坞 8合1"): such a line's spaces are measured as any line's.
    QList<bool> typedSpaces;
    // And each line's widest spaced turn between Chinese and a word of Latin letters, which
    // a typed space on a word processor's room leaves wider than its room alone.
    QList<int> widestLetterTurns;
    {
        QList<std::pair<int, int>> narrowestWidest; // of each line's turns
        QString last;
        QRect lastWordBox;
        for (const TessWord &tessWord : std::as_const(tessWords)) {
            if (!tessWord.boxed)
                continue;
            if (tessWord.lineStart || narrowestWidest.isEmpty()) {
                narrowestWidest.append({INT_MAX, -1});
                widestLetterTurns.append(-1);
                last.clear();
            }
            const QString &word = tessWord.text;
            const QRect &box = tessWord.box;
            if (!last.isEmpty() && !word.isEmpty() && CellText::isChinese(last.back()) != CellText::isChinese(word.front())
                && (last.back().isDigit() || word.front().isDigit())) {
                const int gap = blankBetween(picture, lastWordBox, box);
                narrowestWidest.last().first = std::min(narrowestWidest.last().first, gap);
                narrowestWidest.last().second = std::max(narrowestWidest.last().second, gap);
            }
            else if (!last.isEmpty() && !word.isEmpty() && isLetterTurn(last, last.size() - 1, word, 0)) {
                const int gap = blankBetween(picture, lastWordBox, box);
                if (apart(gap, false))
                    widestLetterTurns.last() = std::max(widestLetterTurns.last(), gap);
            }
            last = word;
            lastWordBox = box;
        }
        // Only in a line with Latin letters, as a product's or a model's name has them: a
        // date's narrow "1" stands as far from the 月 before it as a typed space.
        for (qsizetype l = 0; l < narrowestWidest.size(); ++l) {
            const auto &[narrowest, widest] = narrowestWidest[l];
            const bool latin = l < lineTexts.size()
                && std::any_of(lineTexts[l].begin(), lineTexts[l].end(), [](QChar c) { return CellText::isAsciiLetter(c); });
            typedSpaces.append(latin && widest >= 0 && apart(widest, true) && narrowest * 8 <= readingLineHeight);
        }
    }
    QStringList lines;
    QString line;
    QRect lastBox;
    qsizetype lineIndex = -1;
    for (const TessWord &tessWord : std::as_const(tessWords)) {
        if (!tessWord.boxed)
            continue;
        if (tessWord.lineStart && !line.isEmpty()) {
            lines.append(line);
            line.clear();
        }
        if (tessWord.lineStart || lineIndex < 0)
            ++lineIndex;
        turning = lineIndex < lineTexts.size() && CellText::turns(lineTexts[lineIndex]) >= 2
            && !(lineIndex < typedSpaces.size() && typedSpaces[lineIndex]);
        const QString &word = tessWord.text;
        const double letters = std::max<qsizetype>(1, word.size());
        const QRect &box = tessWord.box;
        // Tesseract ends a word where Chinese meets digits ("2025年6月" as four words); a
        // space goes between them only where the picture shows one.
        // Beside a Latin word a typed space is often narrower than that ("高明 Wuhan"):
        // Tesseract's own space is kept there unless the letters all but touch. A letter
        // alone is a figure ("型号B").
        const bool scripts = !line.isEmpty() && !word.isEmpty() && CellText::isChinese(line.back()) != CellText::isChinese(word.front());
        const bool lone = CellText::isLoneLetter(line, line.size() - 1) || CellText::isLoneLetter(word, 0);
        const bool figure = scripts && (line.back().isDigit() || word.front().isDigit() || lone);
        // A turn to a figure under three fifths as wide as a spaced turn to a word of
        // letters in the line is a word processor's room alone (see spacedAsDrawn).
        const int widestLetterTurn = lineIndex < widestLetterTurns.size() ? widestLetterTurns[lineIndex] : -1;
        const bool joined = scripts
            && (figure ? !apart(blankBetween(picture, lastBox, box), true, turning || lone)
                             || (!lone && blankBetween(picture, lastBox, box) * 5 < widestLetterTurn * 3)
                       : (CellText::isAsciiLetter(line.back()) || CellText::isAsciiLetter(word.front()))
                          && blankBetween(picture, lastBox, box) * 40 < readingLineHeight * 5);
        reading.words.append({word, tessWord.confidence,
                              double(box.right() - box.left()) / (letters * std::max(1, box.bottom() - box.top())), !line.isEmpty() && !joined,
                              tessWord.leastSureDigit});
        if (!line.isEmpty() && !joined)
            line += u' ';
        line += spaced(word, box);
        lastBox = box;
    }
    if (!line.isEmpty())
        lines.append(line);
    reading.text = CellText::tidy(lines.join(u'\n'));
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
    const auto isRaised = [&](const cv::Rect &b) { return InkShapes::isRaisedDigit(b, top, line); };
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

std::optional<CellReader::Cut> CellReader::cut(const cv::Mat &gray, const cv::Mat &ink, const cv::Rect &box, int textHeight)
{
    const cv::Rect inside = box & cv::Rect(0, 0, gray.cols, gray.rows);
    if (inside.width < 2 || inside.height < 2)
        return std::nullopt;
    std::vector<cv::Point> points;
    cv::findNonZero(ink(inside), points);
    if (points.size() < 3)
        return std::nullopt;
    Cut cell;
    cell.textHeight = textHeight;
    cell.box = cv::boundingRect(points);
    const cv::Rect &letters = cell.box;
    const int pad = std::max(2, textHeight / 4);
    cv::Rect crop(letters.x - pad, letters.y - pad, letters.width + 2 * pad, letters.height + 2 * pad);
    crop &= cv::Rect(0, 0, inside.width, inside.height);

    // Black letters on white, whatever the cell's colours: the ink says where letters are.
    const cv::Mat piece = gray(inside)(crop);
    cell.letterInk = filledInk(piece, ink(inside)(crop), textHeight);
    cell.letters = blackOnWhite(piece, cell.letterInk);

    // Ink worth reading: a mark at least a third of a letter tall or half of one wide (a
    // dash), not a speck left of a line.
    cell.inked = letters.height >= std::max(2, textHeight / 3) || letters.width >= std::max(3, textHeight / 2);

    const std::vector<Band> lines = textLines(cell.letterInk, textHeight);
    cell.block = lines.size() > 1;
    // Each line's part of the cell, parted halfway across the blank between two lines.
    if (cell.block) {
        for (size_t i = 0; i < lines.size(); ++i) {
            const int from = i == 0 ? 0 : (lines[i - 1].to + lines[i].from + 1) / 2;
            const int to = i + 1 == lines.size() ? crop.height : (lines[i].to + lines[i + 1].from + 1) / 2;
            cell.lines.push_back(cv::Rect(inside.x, inside.y + crop.y + from, inside.width, to - from));
        }
    }
    std::vector<int> heights;
    for (const Band &line : lines)
        heights.push_back(line.height());
    std::sort(heights.begin(), heights.end());
    cell.lineHeight = heights.empty() ? letters.height : heights[heights.size() / 2];
    // Lines of only short letters ("one") measure lower than their letters' size.
    cell.scale = readingScale(std::max(cell.lineHeight, textHeight * 3 / 4));
    return cell;
}

void CellReader::takeSuperscripts(Cut &cell)
{
    cell.raised = cell.block || !cell.inked ? QString() : superscripts(cell.letters, cell.letterInk);
    cell.picture = framed(cell.letters, cell.scale);
}

CellReader::Reading CellReader::firstReading(const Cut &cell)
{
    Reading reading = recognise(*m_mixed, cell.picture, cell.block ? Mode::block : Mode::line);
    if (!cell.block && isUnsureLatin(reading.words)) {
        // Bold capitals enlarged to the reading size come out as heavy as small letters
        // ("Item" read "item"): Tesseract reads them surely a little smaller.
        Reading smaller = recognise(*m_mixed, framed(cell.letters, cell.scale * 0.75), Mode::line);
        if (!smaller.words.isEmpty() && least(smaller.words) >= least(reading.words) + 10
            && smaller.text.compare(reading.text, Qt::CaseInsensitive) == 0)
            reading = std::move(smaller);
    }
    return reading;
}

QString CellReader::inOneLanguage(const Cut &cell, Reading &reading)
{
    QString text = reading.text;
    if (cell.block)
        return text;
    const cv::Rect &letters = cell.box;
    const cv::Mat &picture = cell.picture;
    const int textHeight = cell.textHeight;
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
        if (!std::any_of(text.begin(), text.end(), CellText::isIdeograph)) {
            cv::Mat thinner;
            cv::dilate(picture, thinner, cv::getStructuringElement(cv::MORPH_RECT, {3, 3}));
            for (const cv::Mat &other : {thinner, framed(cell.letters, cell.scale * 1.6)}) {
                const QString again = preferChinese(reading.words, readAgain(Others::chinese, other, Mode::line));
                if (std::any_of(again.begin(), again.end(), CellText::isIdeograph)) {
                    text = again;
                    break;
                }
            }
        }
    }
    else if (isLatinOfChineseInk(reading.words, cell.letterInk)) {
        const QString again = readAgain(Others::chinese, picture, Mode::line);
        if (std::any_of(again.begin(), again.end(), CellText::isIdeograph)
            && std::none_of(again.begin(), again.end(), [](QChar c) { return CellText::isAsciiLetter(c); }))
            text = again;
    }
    else if (reading.words.size() == 1 && isDoubtfulChinese(reading.words.first()))
        text = preferEnglish(reading.words, readAgain(Others::english, picture, Mode::line));
    else if (reading.words.size() == 1 && isShortForChinese(reading.words.first(), letters.height, textHeight)) {
        const QString english = readAgain(Others::english, picture, Mode::line);
        if (english.size() == 1 && CellText::isAsciiLetter(english.front()))
            text = english;
    }
    // A small letter alone read again in Chinese stays a letter.
    if (text != reading.text && reading.words.size() == 1 && CellText::isAsciiWord(reading.text)
        && isShortForChinese({text, 0, double(letters.width) / std::max(1, letters.height)}, letters.height, textHeight))
        text = reading.text;

    // More Chinese characters than the ink has room for: a character read as two.
    const int room = InkShapes::chineseRoom(letters.width, std::max(cell.lineHeight, textHeight));
    if (std::all_of(text.begin(), text.end(), CellText::isIdeograph) && text.size() > room) {
        const QString again = readAgain(Others::chinese, picture, Mode::line);
        if (!again.isEmpty() && std::all_of(again.begin(), again.end(), CellText::isIdeograph)
            && std::abs(again.size() - room) < std::abs(text.size() - room))
            text = again;
    }
    // A tick, whatever Tesseract made of it ("V", "/", a character); a cross read as a
    // sign or a Chinese character is an X (which a table of ticks writes "✗"). A letter
    // or a digit read stays what it was read as ("3" and "H" stand as a cross does).
    if (text.size() <= 2 && InkShapes::isCheckMark(cell.letterInk))
        text = QStringLiteral("✓");
    else if (text.size() <= 2 && text != QStringLiteral("✗")
             && std::none_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80 && c.isLetterOrNumber(); })
             && InkShapes::isCross(cell.letterInk))
        text = QStringLiteral("X");
    return text;
}

QString CellReader::readOtherWays(const Cut &cell)
{
    QString text = readHarder(cell.letters, cell.scale, cell.block);
    // Read other ways, Chinese characters come out as Latin letters too.
    QList<Word> words;
    for (const QString &word : text.split(u' ', Qt::SkipEmptyParts))
        words.append({word});
    if (!cell.block && isLatinOfChineseInk(words, cell.letterInk)) {
        cv::Mat thinner;
        cv::dilate(cell.picture, thinner, cv::getStructuringElement(cv::MORPH_RECT, {3, 3}));
        for (const cv::Mat &other : {cell.picture, thinner}) {
            const QString again = readAgain(Others::chinese, other, Mode::line);
            if (std::any_of(again.begin(), again.end(), CellText::isIdeograph)
                && std::none_of(again.begin(), again.end(), [](QChar c) { return CellText::isAsciiLetter(c); })) {
                text = again;
                break;
            }
        }
    }
    return text;
}

QString CellReader::inLatinScript(const Cut &cell, Reading &reading, const QString &text)
{
    // Debian's English and Chinese models read a plain "SO-97180" as "90-97180" or
    // "S$O-97180", "LGPL-2.1" as "LGPL2.1", "Q1" as "Ql". Taken where that model is about
    // as sure and changes no digit the first reading saw. A number alone keeps its digits
    // whatever the second reading says: it is not read again.
    if (cell.block || text.isEmpty() || text != reading.text || least(reading.words) >= 92 || CellText::isPlainNumber(text)
        || std::any_of(text.begin(), text.end(), CellText::isChinese))
        return text;
    Reading latin;
    m_others->read(Others::latin, [&](tesseract::TessBaseAPI &api) {
        latin = recognise(api, cell.picture, Mode::line);
        return latin.text;
    });
    if (!latin.words.isEmpty() && least(latin.words) + 2 >= least(reading.words) && CellText::keepsDigits(text, latin.text)) {
        // How sure the reading taken is, not the one it replaced.
        reading.words = latin.words;
        return latin.text;
    }
    return text;
}

QString CellReader::withMarksAsDrawn(const Cut &cell, QString text)
{
    if (cell.block)
        return text;
    // A comma or full stop Tesseract ends the line with where the picture has none
    // ("周杰，" from large characters of a fixed-width font, read a second time).
    static const QString marks = QStringLiteral("，。、,.");
    if (text.size() > 1 && marks.contains(text.back()) && !InkShapes::endsInMark(cell.letterInk))
        text = text.chopped(1).trimmed();
    // Accents the reading dropped: a word of Latin letters read again in the Latin script
    // (a model loaded only then), taken where it differs only by them.
    const bool latinWord = std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x250; })
        && std::count_if(text.begin(), text.end(), [](QChar c) { return c.isLetter(); }) >= 2;
    if (latinWord && InkShapes::marksAbove(cell.letterInk) > CellText::marksAbove(text)) {
        const QString accented = readAgain(Others::latin, cell.picture, Mode::line);
        if (accented != text && CellText::withoutAccents(accented) == CellText::withoutAccents(text))
            text = accented;
    }
    return text;
}

CellReader::NetReading CellReader::withLineNet(const Cut &cell, const QString &text)
{
    NetReading out;
    out.text = text;
    out.before = text;
    if (cell.block || !cell.inked || text == QStringLiteral("✓"))
        return out;
    const std::optional<TextLineNet::Reading> seen = lineReading(cell);
    if (!seen)
        return out;
    const TextLineNet::Reading &second = *seen;
    out.second = second.text;
    out.secondSure = second.leastSure;
    out.chineseRival = second.chineseRival;
    out.digitRival = second.digitRival;
    if (std::any_of(second.text.begin(), second.text.end(), CellText::isIdeograph) && second.leastSure >= netTakenFrom) {
        out.text = spacedAsDrawn(cell, second, text, &out.turns);
        out.taken = true;
    }
    else if (second.leastSure >= netTakenFrom
             && (CellText::lostLetters(text, second.text) || CellText::misreadLetters(text, second.text)
                 || CellText::misreadPrefix(text, second.text) || CellText::brokenDigits(text, second.text))) {
        out.text = second.text;
        out.taken = true;
    }
    else if (second.leastSure >= netTakenFrom && CellText::unreadMarkRead(text, second.text)) {
        // Tesseract's "?" for a mark it could not read ("Area (km?)"): the network's
        // reading of it. A figure it reads there still differs from Tesseract's figures,
        // and the cell is marked for that (judged).
        out.text = second.text;
        out.taken = true;
    }
    else if (second.leastSure >= netTakenFrom) {
        out.text = withNetLetters(cell, text, second, &out.lettersDiffer);
    }
    if (!out.taken)
        out.text = withSignsSpacedAsDrawn(cell, out.text, second);
    return out;
}

QString CellReader::withNetLetters(const Cut &cell, const QString &text, const TextLineNet::Reading &second, bool *unsettled)
{
    *unsettled = false;
    // A micro sign before a unit, which Tesseract reads as the letter it looks like ("613
    // ps", "4671s" for 467µs) and the network as a Greek mu.
    static const QRegularExpression microRead(QStringLiteral("(?<=\\d|\\d )[uph1µ](?=[smVAgFHWLJ](?![a-z]))"));
    const QString net = QString(second.text).replace(QChar(0x03BC), QChar(0x00B5));
    // The same letters, but for case, a times sign, an underscore for a space and a micro
    // sign.
    const auto plain = [](const QString &t) {
        return QString(t).replace(microRead, QStringLiteral("µ")).replace(u'×', u'x').replace(u'_', u' ').remove(u' ').toCaseFolded();
    };
    if (text == net || plain(text) != plain(net) || second.middles.size() != net.size())
        return text;
    // Where the network saw each letter, as a window of columns on the cell's ink.
    const auto windowOf = [&](qsizetype at) {
        const double middle = second.middles[at];
        double half = cell.letters.cols;
        if (at > 0)
            half = std::min(half, middle - second.middles[at - 1]);
        if (at + 1 < second.middles.size())
            half = std::min(half, second.middles[at + 1] - middle);
        half = std::max(1.0, half * 0.35);
        return std::pair<int, int>(int(std::floor(middle - half)), int(std::ceil(middle + half)));
    };
    static const QString sizeOnly = QStringLiteral("cosvwxzCOSVWXZ");
    const bool timesSeen = net.contains(u'×');
    QString out;
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < text.size() || j < net.size()) {
        const QChar a = i < text.size() ? text[i] : QChar();
        const QChar b = j < net.size() ? net[j] : QChar();
        if (a == u' ' && b == u'_') {
            out += u'_';
            ++i, ++j;
        }
        else if (b == u'_') {
            out += u'_';
            ++j;
        }
        else if (a == u' ') {
            out += a;
            ++i;
            j += b == u' ' ? 1 : 0;
        }
        else if (b == u' ') {
            ++j;
        }
        else if (a.isNull() || b.isNull()) {
            break;
        }
        else {
            QChar c = a;
            if (b == u'×' && (a == u'x' || a == u'X')) {
                c = b;
            }
            else if (b == u'µ' && a != b) {
                // Where the letter read closes a blank in (a p's bowl), the network is not
                // taken at its word.
                const auto [from, to] = windowOf(j);
                if (InkShapes::closesBlank(cell.letterInk, from, to) == false)
                    c = b;
                else
                    *unsettled = true;
            }
            else if (a != b && sizeOnly.contains(a) && a.toCaseFolded() == b.toCaseFolded()) {
                const auto [from, to] = windowOf(j);
                const std::optional<bool> tall = InkShapes::isTallLetter(cell.letterInk, from, to);
                if (tall)
                    c = *tall ? a.toUpper() : a.toLower();
                else
                    *unsettled = true;
            }
            else if (a == u'L' && b == u'l') {
                c = b;
            }
            else if (a != b && a.toCaseFolded() == b.toCaseFolded()) {
                *unsettled = true;
            }
            out += c;
            ++i, ++j;
        }
    }
    // A times sign the network sees between figures: the cell's other x's between figures
    // are drawn alike ("45×33×7 cm").
    if (timesSeen) {
        static const QRegularExpression between(QStringLiteral("(?<=\\d) ?[xX] ?(?=\\d)"));
        out.replace(between, QStringLiteral("×"));
    }
    if (plain(out) != plain(text))
        return text;
    return out;
}

std::vector<int> CellReader::roomsBetween(const Cut &cell, const TextLineNet::Reading &second, const QString &text)
{
    // The room between two characters: the widest blank run between the places the
    // network saw them, on the letters at the reading size.
    std::vector<int> gaps(size_t(text.size()), 0);
    if (second.middles.size() != text.size() || cell.picture.cols <= 2 * border || cell.letters.cols < 1)
        return gaps;
    const double across = double(cell.picture.cols - 2 * border) / cell.letters.cols;
    const auto placeOf = [&](qsizetype at) { return int(std::lround(border + second.middles[at] * across)); };
    const QRect whole(0, 0, 1, cell.picture.rows);
    for (qsizetype i = 1; i < text.size(); ++i) {
        if (text[i] != u' ' && text[i - 1] != u' ')
            gaps[size_t(i)] = blankBetween(cell.picture, whole.translated(placeOf(i - 1), 0), whole.translated(placeOf(i), 0));
    }
    return gaps;
}

bool CellReader::isSpacedSign(QChar c)
{
    return QStringView(u"=≈≠<>≤≥±~").contains(c);
}

QString CellReader::withSignsSpacedAsDrawn(const Cut &cell, const QString &text, const TextLineNet::Reading &second)
{
    // Both readings write a sign close to its neighbours where the picture sets them apart
    // ("k=5" for k = 5); the network tells where each character stands.
    if (std::none_of(text.begin(), text.end(), isSpacedSign) || QString(text).remove(u' ') != QString(second.text).remove(u' '))
        return text;
    const QString bare = QString(second.text).remove(u' ');
    TextLineNet::Reading placed;
    placed.text = bare;
    for (qsizetype i = 0; i < second.text.size() && i < second.middles.size(); ++i) {
        if (second.text[i] != u' ')
            placed.middles.append(second.middles[i]);
    }
    const std::vector<int> gaps = roomsBetween(cell, placed, bare);
    if (gaps.size() != size_t(bare.size()) || placed.middles.size() != bare.size())
        return text;
    QString out;
    qsizetype k = 0; // in bare
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u' ') {
            out += u' ';
            continue;
        }
        const bool signTurn = k > 0 && (isSpacedSign(bare[k]) || isSpacedSign(bare[k - 1]))
            && bare[k].isLetterOrNumber() != bare[k - 1].isLetterOrNumber();
        if (signTurn && !out.endsWith(u' ') && apart(gaps[size_t(k)], false))
            out += u' ';
        out += text[i];
        ++k;
    }
    return out;
}

QString CellReader::spacedAsDrawn(const Cut &cell, const TextLineNet::Reading &second, const QString &first, Turns *turns)
{
    const QString text = CellText::tidy(second.text);
    // Tidied letter for letter (a λ for the 入 the network reads) the places still hold.
    if (second.middles.size() != second.text.size() || text.size() != second.text.size() || cell.picture.cols <= 2 * border
        || cell.letters.cols < 1)
        return CellText::withSpacesOf(text, first);
    const std::vector<int> gaps = roomsBetween(cell, second, text);
    const auto isFigureTurn = [&](qsizetype i) {
        return text[i] != u' ' && text[i - 1] != u' ' && CellText::isChinese(text[i - 1]) != CellText::isChinese(text[i])
            && (text[i - 1].isDigit() || text[i].isDigit());
    };
    // Where figures and Chinese take turns, a word processor's own room stands at every
    // turn alike; typed spaces stand at some turns while others all but touch.
    int narrowest = INT_MAX;
    int widest = -1;
    for (qsizetype i = 1; i < text.size(); ++i) {
        if (isFigureTurn(i)) {
            narrowest = std::min(narrowest, gaps[size_t(i)]);
            widest = std::max(widest, gaps[size_t(i)]);
        }
    }
    // The widest spaced turn between Chinese and a word of Latin letters.
    int widestLetterTurn = -1;
    for (qsizetype i = 1; i < text.size(); ++i) {
        const bool letterTurn = text[i] != u' ' && text[i - 1] != u' ' && isLetterTurn(text, i - 1, text, i);
        if (letterTurn && apart(gaps[size_t(i)], false))
            widestLetterTurn = std::max(widestLetterTurn, gaps[size_t(i)]);
    }
    const bool latin = std::any_of(text.begin(), text.end(), CellText::isAsciiLetter);
    const bool typed = latin && widest >= 0 && apart(widest, true) && narrowest * 8 <= readingLineHeight;
    const bool turning = CellText::turns(text) >= 2 && !typed;
    // (A date's digits beside 年 and 月 touch in a word processor's print too, where the
    // room was not set: only a line with Latin letters, as a product's name, tells.)
    if (turns)
        turns->touching = latin && widest >= 0 && narrowest * 8 <= readingLineHeight;
    // Tesseract's spaces where Chinese meets Latin letters, where it found as many such
    // meetings: a typed space there may be narrow ("高明 Wuhan").
    const QList<CellText::ScriptChange> changes = CellText::scriptChanges(text);
    const QList<CellText::ScriptChange> firstChanges = CellText::scriptChanges(first);
    const auto tesseractSpaced = [&](qsizetype i) {
        if (changes.size() != firstChanges.size())
            return false;
        for (qsizetype k = 0; k < changes.size(); ++k) {
            if (changes[k].next == i)
                return firstChanges[k].spaced;
        }
        return false;
    };
    // Tesseract's spaces elsewhere, where it read as many characters: one misread ("和" for
    // the λ the network reads as "入") moves none of them.
    std::vector<bool> firstSpaceBefore; // of each of text's characters
    {
        QString bare;
        std::vector<bool> spaceBefore;
        for (qsizetype k = 0; k < first.size(); ++k) {
            if (first[k] == u' ')
                continue;
            spaceBefore.push_back(k > 0 && first[k - 1] == u' ');
            bare += first[k];
        }
        if (bare.size() == QString(text).remove(u' ').size()) {
            size_t next = 0;
            for (const QChar c : text)
                firstSpaceBefore.push_back(c != u' ' && spaceBefore[next++]);
        }
    }
    const auto firstSpaced = [&](qsizetype i) { return size_t(i) < firstSpaceBefore.size() && firstSpaceBefore[size_t(i)]; };
    const auto asciiLetterOrDigit = [](QChar c) { return c.unicode() < 0x80 && c.isLetterOrNumber(); };
    // Signs set between words and figures ("λ = 780 nm", "≈ 5", "< 0.1"), which the network
    // writes close whatever the picture shows.
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const int gap = gaps[size_t(i)];
        if (i > 0 && text[i] != u' ' && text[i - 1] != u' ') {
            const QChar before = text[i - 1];
            const QChar after = text[i];
            bool space = false;
            if (CellText::isIdeograph(before) && CellText::isIdeograph(after)) {
                // Chinese characters of one word stand a tenth of the line apart, a few
                // (复习) up to three tenths; a typed space leaves two fifths, in a Chinese
                // font's narrow space a little less: there it still stands out three times
                // as wide as the cell's other turns between two characters, two or more.
                int others = 0;
                int widestOther = 0;
                for (qsizetype k = 1; k < text.size(); ++k) {
                    if (k != i && CellText::isIdeograph(text[k - 1]) && CellText::isIdeograph(text[k])) {
                        ++others;
                        widestOther = std::max(widestOther, gaps[size_t(k)]);
                    }
                }
                const bool standsOut = gap >= 3 * std::max(widestOther, 1);
                space = gap * 20 >= readingLineHeight * 7 || (others >= 2 && gap * 40 >= readingLineHeight * 11 && standsOut);
                // A blank under half a line that does not stand out among the cell's others
                // is more likely a narrow character's side (日 after 周 in a serif face
                // leaves 0.35 of a line where the others leave 0.2) than a space between
                // two Chinese words, which tables seldom hold: none is set, and the cell is
                // marked for checking.
                if (space && gap * 2 < readingLineHeight && !standsOut && others >= 1) {
                    space = false;
                    if (turns)
                        turns->doubtfulSpace = true;
                }
            }
            else if ((CellText::isIdeograph(before) && asciiLetterOrDigit(after))
                     || (asciiLetterOrDigit(before) && CellText::isIdeograph(after))) {
                const bool lone = CellText::isLoneLetter(text, i - 1) || CellText::isLoneLetter(text, i);
                const bool figure = before.isDigit() || after.isDigit() || lone;
                space = figure ? apart(gap, true, turning || lone)
                               : apart(gap, false) || (tesseractSpaced(i) && gap * 40 >= readingLineHeight * 5);
                // Tesseract's space on a blank no wider than one word's letters leave between
                // them may be none ("距离km" in bold leaves 5 to 7 pixels), or a narrow typed
                // one (10 px letters): kept, and the cell is marked for checking.
                if (turns && !figure && space && !apart(gap, false) && !apartAsRead(gap))
                    turns->doubtfulSpace = true;
                // A letter alone stands as far from Chinese as a typed space where a word
                // processor sets its room, and where a space was typed without one ("U 盘"):
                // the table as a whole decides (Turns::lone).
                if (turns && lone && !space && !turning && apart(gap, true)) {
                    turns->lone.append(QString(before) + after);
                    turns->loneGaps.append(gap);
                }
                // A word processor sets its room between Chinese and Latin letters too, and a
                // typed space there adds to it: a turn to a figure under three fifths as
                // wide as a spaced turn to a word of letters in the same line is its room
                // alone ("4 层 B234" drawn for 4层 B234). Typed at both, the figure's side
                // leaves its turn three quarters as wide (Noto Sans CJK at screen size); a
                // Writer print at 110 dpi leaves two thirds, which stays spaced and marked.
                if (figure && space && !lone && gap * 5 < widestLetterTurn * 3) {
                    space = false;
                    if (turns)
                        turns->roomBesideLetters.append(QString(before) + after);
                }
                // A blank not quite a typed space's, in a line with Latin letters where another
                // turn all but touches (so no word processor's room stands here): a narrow
                // typed space (a Chinese font's, "数据线 2米" printed by Calc) or none. Left
                // unspaced, and the cell is marked for checking.
                if (turns && figure && !space && !lone && latin && narrowest * 8 <= readingLineHeight && apartAsRead(gap))
                    turns->doubtfulSpace = true;
                // Only where every turn is that wide: a date's narrow "1" stands as far from
                // the 月 before it, while its other turns touch.
                if (turns && figure && !space && turning && !lone && apart(narrowest, true)) {
                    turns->heldBack.append(QString(before) + after);
                    turns->room = std::max(turns->room, gap);
                }
                // A turn spaced in a line that shows no other: a typed space, or a word
                // processor's room where the table's lines of several turns show it as
                // wide (which the table as a whole decides).
                if (turns && figure && space && !turning && !lone) {
                    turns->spacedGaps.append(gap);
                    turns->spaced.append(QString(before) + after);
                    turns->letterTurnBeside.append(widestLetterTurn);
                }
            }
            else if ((before.isDigit() && CellText::isAsciiLetter(after)) || (CellText::isAsciiLetter(before) && after.isDigit())) {
                // A number and a word ("14 Pro"), the space the network dropped; a
                // model's letters and digits ("4K", "AX3000") all but touch.
                space = gap * 20 >= readingLineHeight * 7 || (firstSpaced(i) && apartAsRead(gap));
            }
            else if ((isSpacedSign(before) && after.isLetterOrNumber()) || (before.isLetterOrNumber() && isSpacedSign(after))) {
                space = apart(gap, false) || (firstSpaced(i) && apartAsRead(gap));
            }
            if (space)
                out += u' ';
        }
        out += text[i];
    }
    return out;
}

QString CellReader::withSignsAsDrawn(const Cut &cell, NetReading &net)
{
    QString text = net.text;
    if (!cell.block) {
        const QString drawn = InkShapes::asDrawn(text, cell.letterInk);
        // Blurred, a small i's dot runs into its stem, a bar as tall as the line to the
        // ink: where the network is sure of a small i as well, it stays one ("icu").
        const bool blurredDot = drawn.startsWith(u'I') && text.startsWith(u'i') && net.second.startsWith(u'i')
            && net.secondSure >= 0.9f;
        text = blurredDot ? u'i' + drawn.mid(1) : drawn;
    }
    // The network sees the bar under a plus-minus that a small or blurred picture loses to
    // Tesseract and the ink ("+0.1%" for ±0.1%), and no data sheet's row may hold another
    // to doubt it by: where its reading is this one with those pluses barred, it is taken;
    // where it has more of them otherwise, the cell is marked (`barLost`).
    if (!net.second.isEmpty() && net.secondSure >= netTakenFrom && net.second.count(u'±') > text.count(u'±')) {
        const QString barred = QString(text).replace(u'+', u'±');
        if (QString(barred).remove(u' ') == QString(net.second).remove(u' '))
            text = barred;
        else
            net.barLost = true;
    }
    if (!text.isEmpty() && !text.endsWith(u'㎡'))
        text += cell.raised;
    return text;
}

CellReader::Result CellReader::judged(const Cut &cell, const Reading &reading, const QString &text, const NetReading &net)
{
    float digitConfidence = 100;
    float digitSymbolConfidence = 100;
    for (const Word &word : reading.words) {
        if (std::any_of(word.text.begin(), word.text.end(), [](QChar c) { return c.isDigit(); }))
            digitConfidence = std::min(digitConfidence, word.confidence);
        digitSymbolConfidence = std::min(digitSymbolConfidence, word.leastSureDigit);
    }
    if (!net.second.isEmpty()) {
        // Where the two disagree on a figure, one of them changed a number: the cell is
        // marked. Their agreeing clears no doubt: both drop a unit's raised digit alike.
        const QString first = CellText::figuresOf(net.taken ? net.before : text);
        const QString other = CellText::figuresOf(net.second);
        const auto digit = [](QChar c) { return c.isDigit(); };
        const bool figures = std::any_of(first.begin(), first.end(), digit) || std::any_of(other.begin(), other.end(), digit);
        if ((figures && first != other) || net.barLost || net.lettersDiffer)
            digitConfidence = digitSymbolConfidence = 0;
        // Where the network found another Chinese character about as likely as one it read
        // (睿 and 容 at 14 px), the cell is marked: Tesseract reads such pairs alike and is no
        // second opinion.
        if (net.taken && net.chineseRival >= chineseRivalDoubted)
            digitConfidence = digitSymbolConfidence = 0;
        if (net.taken && net.turns.doubtfulSpace)
            digitConfidence = digitSymbolConfidence = 0;
        // Chinese characters of 8 to 10 pixels: the network may drop one of two it cannot
        // part (硒鼓 read 硒, where Tesseract saw two characters, wrongly), and where it is
        // unsure of one it is not taken, and Tesseract's reading of it may be as wrong
        // (部门 read 名门, the network unsure of 部). Either way the two readers disagree on
        // the characters and neither can be taken at its word. An unsure reading of as
        // many characters only: where Tesseract reads letters or figures the network's
        // unsure characters are its guess at them ("λ = 780 nm").
        const auto chineseOf = [](const QString &t) {
            QString out;
            std::copy_if(t.begin(), t.end(), std::back_inserter(out), CellText::isIdeograph);
            return out;
        };
        if (net.taken && chineseOf(net.text).size() < chineseOf(net.before).size())
            digitConfidence = digitSymbolConfidence = 0;
        const QString netChinese = chineseOf(net.second);
        const QString firstChinese = chineseOf(text);
        if (!net.taken && net.secondSure < netTakenFrom && !netChinese.isEmpty() && netChinese.size() == firstChinese.size()
            && netChinese != firstChinese)
            digitConfidence = digitSymbolConfidence = 0;
        // Where it found another digit about as likely as one it read, the two readers'
        // agreeing on the figures may be chance: both read a 5 for a 6 drawn small.
        if (figures && net.digitRival >= digitRivalDoubted)
            digitConfidence = digitSymbolConfidence = 0;
    }
    // Chinese characters have marks of their own above their other strokes (the top of 节).
    const bool figure = std::any_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); })
        && std::none_of(text.begin(), text.end(), CellText::isChinese);
    bool endsInMark = false;
    const bool markMissing = !cell.block && figure
        && ((InkShapes::marksAbove(cell.letterInk, &endsInMark) > CellText::marksAbove(text) && endsInMark)
            || InkShapes::dashes(cell.letterInk) > CellText::dashes(text));
    const bool guessed = !text.trimmed().isEmpty() && !net.second.isEmpty() && net.secondSure < netTakenFrom
        && std::none_of(text.begin(), text.end(), [&net](QChar c) { return !c.isSpace() && net.second.contains(c); });
    return {text, text.isEmpty() && cell.inked, digitConfidence, digitSymbolConfidence, markMissing, net.turns, guessed};
}

std::optional<TextLineNet::Reading> CellReader::lineReading(const Cut &cell)
{
    if (m_beside && m_ticket >= 0)
        return m_beside->take(std::exchange(m_ticket, -1));
    const TextLineNet *net = m_others->net();
    if (!net)
        return std::nullopt;
    return net->read(cell.letters);
}

CellReader::Result CellReader::read(const cv::Mat &gray, const cv::Mat &ink, const cv::Rect &box, int textHeight,
                                    LineNetQueue *beside)
{
    std::optional<Cut> cell = cut(gray, ink, box, textHeight);
    if (!cell)
        return {};
    if (cell->block && cell->inked)
        return lineByLine(gray, ink, *cell);
    takeSuperscripts(*cell);
    // The network's line is the cut one: nothing after this step changes it. A line asked
    // for and then not needed (the cell read as a tick) is dropped whatever step returns.
    struct Asked {
        CellReader &reader;
        ~Asked()
        {
            if (reader.m_beside && reader.m_ticket >= 0)
                reader.m_beside->drop(reader.m_ticket);
            reader.m_beside = nullptr;
            reader.m_ticket = -1;
        }
    } asked{*this};
    if (beside && !cell->block && cell->inked) {
        m_beside = beside;
        m_ticket = beside->add(cell->letters);
    }
    return readCut(*cell);
}

CellReader::Result CellReader::lineByLine(const cv::Mat &gray, const cv::Mat &ink, const Cut &cell)
{
    // Tesseract reads a block as it stands; its lines are read one by one, so that each
    // gets every later look a cell of one line gets: read again in one language, the line
    // network, the signs as drawn. A line the cut sees as one is one, whatever a cut of
    // its own part finds. The network reads each line here, after Tesseract.
    Result out;
    QStringList texts;
    bool lineUnread = false;
    bool allGuessed = true;
    for (const cv::Rect &lineBox : cell.lines) {
        std::optional<Cut> line = cut(gray, ink, lineBox, cell.textHeight);
        if (!line)
            continue;
        line->block = false;
        takeSuperscripts(*line);
        const Result read = readCut(*line);
        lineUnread = lineUnread || read.unread;
        allGuessed = allGuessed && (read.guessed || read.text.isEmpty());
        if (!read.text.isEmpty())
            texts.append(read.text);
        out.digitConfidence = std::min(out.digitConfidence, read.digitConfidence);
        out.digitSymbolConfidence = std::min(out.digitSymbolConfidence, read.digitSymbolConfidence);
        out.markMissing = out.markMissing || read.markMissing;
        out.turns.heldBack += read.turns.heldBack;
        out.turns.touching = out.turns.touching || read.turns.touching;
        out.turns.room = std::max(out.turns.room, read.turns.room);
        out.turns.spacedGaps += read.turns.spacedGaps;
        out.turns.spaced += read.turns.spaced;
        out.turns.letterTurnBeside += read.turns.letterTurnBeside;
        out.turns.doubtfulSpace = out.turns.doubtfulSpace || read.turns.doubtfulSpace;
        out.turns.lone += read.turns.lone;
        out.turns.loneGaps += read.turns.loneGaps;
        out.turns.roomBesideLetters += read.turns.roomBesideLetters;
    }
    out.text = texts.join(u'\n');
    out.unread = out.text.isEmpty();
    out.guessed = allGuessed && !out.unread;
    // A line read as nothing among lines read: the cell's text lacks it, and says so.
    if (lineUnread && !out.unread)
        out.digitConfidence = out.digitSymbolConfidence = 0;
    return out;
}

CellReader::Result CellReader::readCut(Cut &cell)
{
    Reading reading = firstReading(cell);
    QString text = inOneLanguage(cell, reading);
    if (text.isEmpty() && cell.inked)
        text = readOtherWays(cell);
    text = inLatinScript(cell, reading, text);
    text = withMarksAsDrawn(cell, text);
    NetReading net = withLineNet(cell, text);
    text = withSignsAsDrawn(cell, net);
    return judged(cell, reading, text, net);
}

bool CellReader::isDoubtfulLatin(const Word &word)
{
    // Tesseract was unsure of it, or its letters are as wide as they are tall. Letters
    // and digits that wide together ("a8") are Chinese characters misread too.
    if (CellText::isLatinWord(word.text))
        return word.confidence < 75 || word.squareness > 0.85;
    const bool lettersAndDigits = CellText::isAsciiWord(word.text) && std::any_of(word.text.begin(), word.text.end(), [](QChar c) {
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
    return word.text.size() == 1 && CellText::isChineseWord(word.text) && word.squareness < 0.85;
}

QString CellReader::preferChinese(const QList<Word> &first, const QString &second)
{
    return preferOther(first, second, mayBeChinese, CellText::isChineseWord);
}

QString CellReader::preferEnglish(const QList<Word> &first, const QString &second)
{
    return preferOther(first, second, isDoubtfulChinese, CellText::isAsciiWord);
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
        return CellText::tidy(out);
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
    return CellText::tidy(out);
}
