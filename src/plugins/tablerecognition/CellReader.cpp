#include "CellReader.h"

#include <QDir>
#include <QFileInfo>
#include <QRect>
#include <QRegularExpression>

#include <opencv2/imgproc.hpp>
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <algorithm>
#include <climits>

namespace {

// Tesseract reads letters best at about this height in pixels.
constexpr int readingHeight = 32;
constexpr int border = 12;

bool isChinese(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x2E80 && u <= 0x9FFF) || (u >= 0xF900 && u <= 0xFAFF) || (u >= 0xFF00 && u <= 0xFFEF)
        || c.isSurrogate();
}

// How many lines of text the ink shows, from the gaps between them.
int lineCount(const cv::Mat &ink, int textHeight)
{
    int lines = 0;
    int height = 0;
    int gap = INT_MAX;
    const int minGap = std::max(2, textHeight / 5);
    const int minHeight = std::max(3, textHeight / 2);
    for (int y = 0; y < ink.rows; ++y) {
        if (cv::countNonZero(ink.row(y)) > 0) {
            if (gap >= minGap && height >= minHeight)
                ++lines;
            if (gap >= minGap)
                height = 0;
            ++height;
            gap = 0;
        } else {
            ++gap;
        }
    }
    if (height >= minHeight)
        ++lines;
    return std::max(1, lines);
}

// Latin letters and signs, but no digit: what a Chinese character misread as Latin
// looks like ("BEM", "#@F").
bool isLatinWord(const QString &word)
{
    return std::any_of(word.begin(), word.end(), [](QChar c) { return c.isLetter(); })
        && std::all_of(word.begin(), word.end(), [](QChar c) {
               return c.unicode() > 32 && c.unicode() < 127 && !c.isDigit();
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

std::unique_ptr<CellReader> CellReader::open(QString *error)
{
    std::unique_ptr<tesseract::TessBaseAPI> mixed = load(languages.join(u'+').toLatin1(), error);
    if (!mixed)
        return nullptr;
    return std::unique_ptr<CellReader>(new CellReader(std::move(mixed)));
}

CellReader::CellReader(std::unique_ptr<tesseract::TessBaseAPI> mixed)
    : m_mixed(std::move(mixed))
{
}

CellReader::~CellReader()
{
    for (tesseract::TessBaseAPI *api : {m_mixed.get(), m_chinese.get(), m_english.get()}) {
        if (api)
            api->End();
    }
}

CellReader::Reading CellReader::recognise(tesseract::TessBaseAPI &api, const cv::Mat &picture, bool block)
{
    api.SetPageSegMode(block ? tesseract::PSM_SINGLE_BLOCK : tesseract::PSM_SINGLE_LINE);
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
    // The letters with their places: where a Chinese character and a Latin letter stand
    // apart inside one word, a space goes between them.
    QList<Symbol> symbols;
    if (std::unique_ptr<tesseract::ResultIterator> it{api.GetIterator()}) {
        do {
            std::unique_ptr<char[]> text(it->GetUTF8Text(tesseract::RIL_SYMBOL));
            int left = 0, top = 0, right = 0, bottom = 0;
            if (text && it->BoundingBox(tesseract::RIL_SYMBOL, &left, &top, &right, &bottom))
                symbols.append({QString::fromUtf8(text.get()), QRect(QPoint(left, top), QPoint(right, bottom))});
        } while (it->Next(tesseract::RIL_SYMBOL));
    }
    const auto spaced = [&symbols](const QString &word, const QRect &wordBox) {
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
        QString out;
        for (qsizetype i = 0; i < inside.size(); ++i) {
            if (i > 0) {
                const Symbol &before = inside[i - 1];
                const Symbol &after = inside[i];
                const bool changes = isChinese(before.text.front()) != isChinese(after.text.front());
                if (changes && after.box.left() - before.box.right() > std::max(before.box.height(), after.box.height()) / 4)
                    out += u' ';
            }
            out += inside[i].text;
        }
        return out;
    };
    QStringList lines;
    QString line;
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
            const QString word = QString::fromUtf8(text.get()).trimmed();
            const double letters = std::max<qsizetype>(1, word.size());
            reading.words.append({word, it->Confidence(tesseract::RIL_WORD),
                                  double(right - left) / (letters * std::max(1, bottom - top))});
            if (!line.isEmpty())
                line += u' ';
            line += spaced(word, QRect(QPoint(left, top), QPoint(right, bottom)));
        } while (it->Next(tesseract::RIL_WORD));
    }
    if (!line.isEmpty())
        lines.append(line);
    reading.text = tidy(lines.join(u'\n'));
    api.Clear();
    return reading;
}

QString CellReader::readAgain(std::unique_ptr<tesseract::TessBaseAPI> &api, const QByteArray &language,
                              const cv::Mat &picture, bool block)
{
    if (!api)
        api = load(language, nullptr);
    return api ? recognise(*api, picture, block).text : QString();
}

QString CellReader::read(const cv::Mat &gray, const cv::Mat &ink, const cv::Rect &box, int textHeight)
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
    cv::Mat piece = gray(inside)(crop).clone();
    const cv::Mat letterInk = ink(inside)(crop);
    cv::Mat dilatedInk;
    cv::dilate(letterInk, dilatedInk, cv::getStructuringElement(cv::MORPH_RECT, {3, 3}));
    const cv::Mat paper = ~dilatedInk;
    const double background = cv::countNonZero(paper) > 0 ? cv::mean(piece, paper)[0] : 255.0;
    double foreground = cv::mean(piece, letterInk)[0];
    if (std::abs(background - foreground) < 1)
        foreground = background - 1;
    // Stretch so that the background is white and the letters dark.
    cv::Mat normalised;
    piece.convertTo(normalised, CV_32F);
    normalised = (normalised - foreground) * (255.0 / (background - foreground));
    cv::Mat stretched;
    normalised.convertTo(stretched, CV_8U);
    stretched.setTo(255, paper);

    const double scale = std::clamp(double(readingHeight) / std::max(1, textHeight), 1.0, 4.0);
    cv::Mat sized;
    if (scale > 1.05)
        cv::resize(stretched, sized, cv::Size(), scale, scale, cv::INTER_CUBIC);
    else
        sized = stretched;
    cv::Mat framed;
    cv::copyMakeBorder(sized, framed, border, border, border, border, cv::BORDER_CONSTANT, cv::Scalar(255));

    const bool block = lineCount(letterInk, textHeight) > 1;
    Reading reading = recognise(*m_mixed, framed, block);
    if (block)
        return reading.text;
    // Tesseract places Chinese characters too loosely to measure them by its boxes; a cell
    // of one character is measured by its ink instead.
    if (reading.words.size() == 1 && reading.words.first().text.size() == 1)
        reading.words.first().squareness = double(letters.width) / std::max(1, letters.height);
    const auto any = [&](bool (*doubtful)(const Word &)) {
        return std::any_of(reading.words.begin(), reading.words.end(), doubtful);
    };
    if (any(isDoubtfulLatin))
        return preferChinese(reading.words, readAgain(m_chinese, languages[0].toLatin1(), framed, block));
    if (reading.words.size() == 1 && isDoubtfulChinese(reading.words.first()))
        return preferEnglish(reading.words, readAgain(m_english, languages[1].toLatin1(), framed, block));
    return reading.text;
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
        static const QRegularExpression spacedNumber(QStringLiteral("(?<=\\d) (?=[,.]\\d)|(?<=\\d[,.]) (?=\\d)"));
        static const QRegularExpression yuan(QStringLiteral("^Y(?=\\d{1,3}(,\\d{3})+(\\.\\d+)?$)"));
        out.remove(spacedNumber);
        out.replace(yuan, QStringLiteral("¥"));
        lines.append(out);
    }
    return lines.join(u'\n');
}

bool CellReader::isDoubtfulLatin(const Word &word)
{
    // Tesseract was unsure of it, or its letters are as wide as they are tall.
    return isLatinWord(word.text) && (word.confidence < 75 || word.squareness > 0.85);
}

bool CellReader::isDoubtfulChinese(const Word &word)
{
    return word.text.size() == 1 && isChineseWord(word.text) && word.squareness < 0.85;
}

QString CellReader::preferChinese(const QList<Word> &first, const QString &second)
{
    return preferOther(first, second, isDoubtfulLatin, isChineseWord);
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
    // As many words in both: word by word.
    if (other.size() == words.size()) {
        for (qsizetype i = 0; i < words.size(); ++i) {
            if (doubtful(first[i]) && expected(other[i]))
                words[i] = other[i];
        }
        return tidy(words.join(u' '));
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
    if (replace) {
        words = words.mid(0, start) + replacement + words.mid(words.size() - end);
    }
    return tidy(words.join(u' '));
}
