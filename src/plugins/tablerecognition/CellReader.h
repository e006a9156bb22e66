#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <opencv2/core.hpp>

#include <array>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace tesseract {
class TessBaseAPI;
}
class TextLineNet;

// Reads the text of one cell with Tesseract: the cell's ink is cut out with a margin,
// made dark on white (bold strokes filled, not just their edges), brought to the height
// of a line Tesseract reads best (enlarged or shrunk: its models are trained on letters
// of about that size, and read large letters as badly as small ones), and read as one
// line or, when the cell holds several, as a block.
//
// A cell that shows ink but reads as nothing is read again other ways (as one word, its
// strokes thinned, at other sizes, in one language); when none gives text it is reported
// unread, never silently empty. A reading is also checked against the cell's own shape:
// Chinese characters are about as wide as tall, so a reading with more of them than the
// ink has room for is read again in Chinese alone; a lone tick is a check mark; small
// digits raised at a word's end are superscripts.
//
// Chinese and English are read together. Where that reading took Chinese characters for
// a few Latin letters (销售额 as "BEM"), or a digit for a Chinese character ("7" as
// "了"), the cell is read again in the one language its letters look like; a line of Latin
// letters and digits read unsurely, in the Latin script's model, which reads them better
// ("SO-97180" where English reads "90-97180"). Tesseract's
// spaces are then put right: none between Chinese characters, one where a Chinese
// character and a Latin word stand apart in the picture.
//
// One reader holds its own Tesseract instance: use it on one thread at a time. The
// instances of the second readings are shared by the readers of a picture (Others).
class CellReader {
public:
    // Tesseract instances reading in one language, for the few cells that need a second
    // reading: shared by the readers of a picture, each loaded the first time a cell needs
    // it (loading one costs as much as reading a table's cells). Thread-safe.
    class Others {
    public:
        // latin: every language written in Latin letters, accents kept (the English model
        // reads "São" as "Sao"); optional, no second reading where its data is missing.
        enum Language { chinese, english, digits, latin };
        Others();
        ~Others();
        // `use` run on the instance of `language` while no other thread uses it; an empty
        // text when the instance cannot be loaded.
        QString read(Language language, const std::function<QString(tesseract::TessBaseAPI &)> &use);
        // How many instances were loaded.
        int loaded();
        // The second reader of lines of Chinese, loaded the first time a cell asks for it;
        // none when its files are missing.
        const TextLineNet *net();

    private:
        struct Slot {
            std::mutex mutex;
            std::unique_ptr<tesseract::TessBaseAPI> api;
            bool tried = false;
        };
        std::array<Slot, 4> m_slots;
        std::mutex m_netMutex;
        std::unique_ptr<TextLineNet> m_net;
        bool m_netTried = false;
    };

    // The languages read, in Tesseract's names.
    static inline const QStringList languages = {QStringLiteral("chi_sim"), QStringLiteral("eng")};

    // Where the language data is: $TESSDATA_PREFIX, else Debian's folder.
    static QString dataPath();
    // The languages whose data is missing.
    static QStringList missingLanguages();

    // Loads the language data; none when it cannot be loaded (`error` says why). The
    // second readings go to `others` (instances of the reader's own when none is given).
    static std::unique_ptr<CellReader> open(QString *error = nullptr, std::shared_ptr<Others> others = {});
    ~CellReader();

    struct Result {
        QString text;
        bool unread = false; // ink was there, but no reading gave text
        // How sure Tesseract was of the least sure word holding digits (0 to 100; 100 when
        // no word holds one).
        float digitConfidence = 100;
        // How sure it was of the least sure digit itself (0 to 100; 100 when none): a word
        // can be unsure where its digits are not, of a separator or of where it ends.
        float digitSymbolConfidence = 100;
        // A figure whose ink shows a mark above its letters that the reading has nothing
        // for ("250m" read for 250㎡, its small raised 2 dropped), or a dash it lost
        // ("LGPL2.1" read for LGPL-2.1).
        bool markMissing = false;
    };
    // The text inside `box` of the picture: `gray` the picture, `ink` its letters only
    // (binarised, lines taken out), `textHeight` the height of a typical letter. Empty
    // when the cell holds no ink.
    Result read(const cv::Mat &gray, const cv::Mat &ink, const cv::Rect &box, int textHeight);

    // How sure the line network must be of each character for its reading to be taken.
    static constexpr float netTakenFrom = 0.5f;

    // The height of a line Tesseract reads best, in pixels from the top of its tallest
    // letters to the bottom of its lowest.
    static constexpr int readingLineHeight = 40;
    // The scale that brings a line `lineHeight` pixels tall to readingLineHeight.
    static double readingScale(int lineHeight);
    // Whether the ink (255 on ink) is one tick: a short stroke down to the lowest point,
    // left of the middle, and a long one up to the right.
    static bool isCheckMark(const cv::Mat &ink);
    // Whether the ink (255 on ink) ends in a mark low on the line, standing apart from
    // what comes before it: a comma or a full stop.
    static bool endsInMark(const cv::Mat &ink);
    // How many plus-minus signs the ink (255 on ink) shows: a cross with a bar of its
    // width standing apart below it.
    static int plusMinusSigns(const cv::Mat &ink);
    // Where those signs stand in the ink.
    static std::vector<cv::Rect> plusMinusBoxes(const cv::Mat &ink);
    // Whether the mark at `sign` in the ink (255 on ink) of one line stands apart from the
    // marks on both sides of it, as a word does.
    static bool setApart(const cv::Mat &ink, const cv::Rect &sign);
    // Whether one mark (255 on ink) is a plus-minus sign whose bar runs into the cross.
    static bool isJoinedPlusMinus(const cv::Mat &mark);
    // Whether the ink (255 on ink) of one line ends in a unit drawn as one sign, a small
    // digit over the last stem of its "m" (㎡).
    static bool endsInComposedUnit(const cv::Mat &ink);
    // Whether the ink's first letter is a yuan sign: a "Y" whose stem two bars cross.
    static bool startsWithYen(const cv::Mat &ink);
    // `text` with what Tesseract reads as look-alikes put right where the ink (255 on ink)
    // shows it: "+" or "士" for "±", "十" for "+", "Y" for "¥", "$" for "S", "m" or "ni"
    // for "㎡", the spaces lost around a plus-minus set apart, and a letter drawn small or
    // capital whose two cases differ in size only ("v2.4.1" read "V2.4.1"), before a
    // number. As it is otherwise.
    static QString asDrawn(const QString &text, const cv::Mat &ink);
    // How many marks of the ink (255 on ink) of one line stand above its small letters,
    // apart from them: dots, accents, apostrophes.
    // `last` (when given) says whether the line ends in one.
    static int marksAbove(const cv::Mat &ink, bool *last = nullptr);
    // How many marks above its small letters `text` has: those of i, j, apostrophes and
    // quotes, and its accents.
    static int marksAbove(const QString &text);
    // How many dashes the ink (255 on ink) of one line shows: short level bars at the
    // middle of the line, apart from the letters ("-", each bar of "=").
    static int dashes(const cv::Mat &ink);
    // How many dashes `text` has.
    static int dashes(const QString &text);
    // The Latin script's model, read for a cell whose ink shows accents (its file).
    static inline const QString latinModel = QStringLiteral("Latin");

    // Whether `other`, a second reading of `text`, keeps the digits `text` read: where they
    // differ, `other` holds no digit that `text` has not (its own letters for them,
    // "SO-97180" for "90-97180"), or the first reading had a letter drawn like a digit
    // there ("Ql" for "Q1"). A number keeps its digits ("7" is no "T"). Readings differing
    // in case alone are no second opinion: the shape of the letters decides that.
    static bool keepsDigits(const QString &text, const QString &other);

    // The cells of a table written in Chinese with a degree Celsius after a number as the
    // one sign Chinese text writes ("-40~74℃"): the fonts it is set in draw "℃" and "°C"
    // alike, so no reading tells them apart. Unchanged when no cell holds Chinese.
    static void useChineseDegrees(QList<QString *> cells);

    // How many Chinese characters ink `width` wide and `height` tall has room for.
    static int chineseRoom(int width, int height);

    // Whether `first` is `second` with letters lost at its start or end ("Depreciati" for
    // "Depreciation", "tem" for "Item": Tesseract drops letters of a word it cannot place
    // whole), case and spaces aside.
    static bool lostLetters(const QString &first, const QString &second);
    // Whether `second` reads letters of a Latin text `first` otherwise ("grpc" for "grpe",
    // "Item" for "kem"), in as many words, with the same digits and signs. Case, accents and
    // the strokes I and l, which both readers confuse, aside: the network reads Latin words
    // better than Tesseract's Debian models, but not those.
    static bool misreadLetters(const QString &first, const QString &second);
    // Whether `second` is a code of up to four letters and figures ("SO-60751") that
    // `first` reads with digits or signs for its letters ("90-60751", "590-60751",
    // "$0-60751"), the rest alike.
    static bool misreadPrefix(const QString &first, const QString &second);

    // `text` with a space where Chinese meets Latin letters or digits wherever `spaced`, a
    // reading of the same line, has one there (Tesseract's spaces are measured on the ink,
    // the line network's are not). As it is where the two change script unalike often.
    static QString withSpacesOf(const QString &text, const QString &spaced);

    // Tesseract's output as a cell's text: lines trimmed, empty ones dropped, runs of
    // spaces made one, no space between two Chinese characters, and the spaces a
    // fixed-width font leaves inside numbers ("¥18 ,154") taken out.
    static QString tidy(const QString &raw);

    // A word as read, with how sure Tesseract was and how its letters are shaped.
    struct Word {
        QString text;
        float confidence = 0;
        double squareness = 0; // width per letter over height: about 1 for Chinese characters
        bool spaceBefore = true; // the picture shows a space before it (none before the first)
        float leastSureDigit = 100; // how sure Tesseract was of its least sure digit
    };
    // A word of Latin letters that may well be Chinese characters misread.
    static bool isDoubtfulLatin(const Word &word);
    // Digits that may well be Chinese characters misread.
    static bool isDoubtfulNumber(const Word &word);
    // Either of those: read again in Chinese.
    static bool mayBeChinese(const Word &word);
    // A Chinese character alone in its cell, too narrow for one: a digit or a Latin letter
    // misread (its squareness measured on the picture's ink).
    static bool isDoubtfulChinese(const Word &word);
    // The first reading with its doubtful words replaced by the second reading's words
    // in the same place, when the second gives words of the expected kind there (the
    // words both readings share at the start and the end stay): Chinese characters for
    // words that may be Chinese, Latin letters and digits for doubtful Chinese ones.
    static QString preferChinese(const QList<Word> &first, const QString &second);
    static QString preferEnglish(const QList<Word> &first, const QString &second);

private:
    static QString preferOther(const QList<Word> &first, const QString &second,
                               const std::function<bool(const Word &)> &doubtful,
                               const std::function<bool(const QString &)> &expected);
    CellReader(std::unique_ptr<tesseract::TessBaseAPI> mixed, std::shared_ptr<Others> others);
    static std::unique_ptr<tesseract::TessBaseAPI> load(const QByteArray &languages, QString *error);
    struct Reading {
        QString text;
        QList<Word> words;
    };
    enum class Mode { line, block, word, character };
    static Reading recognise(tesseract::TessBaseAPI &api, const cv::Mat &picture, Mode mode);
    // A second look in one language.
    QString readAgain(Others::Language language, const cv::Mat &picture, Mode mode);
    // The cell read other ways, for ink the first reading found nothing in.
    QString readHarder(const cv::Mat &letters, double scale, bool block);
    // Raised digits at the end of a one-line cell ("km²"): read alone and whited out of
    // `letters`, which is then read without them.
    QString superscripts(cv::Mat &letters, const cv::Mat &letterInk);

    std::unique_ptr<tesseract::TessBaseAPI> m_mixed;
    std::shared_ptr<Others> m_others;
};
