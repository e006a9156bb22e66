#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "TextLineNet.h"

class LineNetQueue;

#include <opencv2/core.hpp>

#include <array>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace tesseract {
class TessBaseAPI;
}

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
        // Whether every instance and the network have been loaded (or found missing); false
        // while one is in use. Never waits.
        bool allTried();
        // Whether the network has been loaded (or found missing); false while it loads.
        // Never waits.
        bool netTried();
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
    // How many Tesseract instances this process has loaded so far (readers and second
    // readers).
    static int instancesLoaded();
    ~CellReader();

    // A cell's turns between Chinese and figures spaced as wide as a typed space but held
    // back as a word processor's room, and whether one of its turns all but touches (which
    // a word processor's room never does): what the table as a whole decides them by.
    struct Turns {
        QStringList heldBack; // the two characters of each, in order
        int room = -1; // the widest of them, in pixels at the reading size
        bool touching = false;
        // The blanks of turns spaced in lines of no other turn, at the reading size, the two
        // characters of each, and the widest spaced turn to a word of Latin letters in its
        // line (-1 where none).
        QList<int> spacedGaps;
        QStringList spaced;
        QList<int> letterTurnBeside;
        // A space between two Chinese characters whose blank neither fills half a line nor
        // stands out among the cell's others.
        bool doubtfulSpace = false;
        // Turns between Chinese and a letter alone ("U盘") set apart as wide as a typed
        // space, held back: the two characters of each, and its blank at the reading size.
        QStringList lone;
        QList<int> loneGaps;
        // Turns to a figure as wide as a typed space but taken for a word processor's room,
        // being much narrower than a typed turn to a word of letters in the same line ("4 层
        // B234" drawn for 4层 B234): the two characters of each. Where the table shows no
        // room at all, they were typed.
        QStringList roomBesideLetters;
    };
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
        // Its turns between Chinese and figures (see spacedAsDrawn).
        Turns turns;
        // The text kept shares no character with the network's reading, and the network
        // was unsure of its own: the two readers saw other letters in the ink, and neither
        // is a reading (a toolbar's icons read "十土思台" and "+↓?Q", "tt OGC" and
        // "+↓⑧Q"). Letters read at all have the two agreeing on some of them.
        bool guessed = false;
    };
    // The text inside `box` of the picture: `gray` the picture, `ink` its letters only
    // (binarised, lines taken out), `textHeight` the height of a typical letter. Empty
    // when the cell holds no ink. The steps below, in this order. With `beside`, the line
    // network's reading is asked of it as soon as the cell is cut, and taken from it at
    // step 8: the same reading, made on another thread meanwhile.
    Result read(const cv::Mat &gray, const cv::Mat &ink, const cv::Rect &box, int textHeight,
                LineNetQueue *beside = nullptr);

    // A word as read, with how sure Tesseract was and how its letters are shaped.
    struct Word {
        QString text;
        float confidence = 0;
        double squareness = 0; // width per letter over height: about 1 for Chinese characters
        bool spaceBefore = true; // the picture shows a space before it (none before the first)
        float leastSureDigit = 100; // how sure Tesseract was of its least sure digit
    };
    struct Reading {
        QString text;
        QList<Word> words;
    };
    // The cell cut out of the picture and made ready to read.
    struct Cut {
        cv::Mat letterInk; // its letters, 255 on ink (bold strokes filled)
        cv::Mat letters; // black letters on white, as Tesseract wants them
        cv::Rect box; // where the ink is inside the cell
        bool inked = false; // ink worth reading, no speck left of a line
        bool block = false; // more than one line
        int lineHeight = 0;
        int textHeight = 0; // the picture's
        double scale = 1; // to the reading size
        cv::Mat picture; // the letters at the reading size, framed (takeSuperscripts)
        QString raised; // the raised digits read off its end ("²")
        std::vector<cv::Rect> lines; // of a block: each line's part of the cell, in the picture
    };
    // 1. The cell's letters, black on white; none without ink.
    static std::optional<Cut> cut(const cv::Mat &gray, const cv::Mat &ink, const cv::Rect &box, int textHeight);
    // 2. Raised digits at the end of a one-line cell read alone and whited out, and the
    // letters brought to the reading size.
    void takeSuperscripts(Cut &cell);
    // 3. Read in Chinese and English at once (bold capitals a little smaller where that is
    // surer).
    Reading firstReading(const Cut &cell);
    // 4. Words that look misread read again in the one language they look like: Chinese
    // characters taken for Latin letters or digits, a digit taken for a character; more
    // characters than the ink has room for; a tick.
    QString inOneLanguage(const Cut &cell, Reading &reading);
    // 5. For ink the readings above found nothing in: read as one word, thinned, at other
    // sizes, in one language.
    QString readOtherWays(const Cut &cell);
    // 6. A line of Latin letters and digits Tesseract was unsure of, read again in the
    // Latin script's model; `reading` then holds its words.
    QString inLatinScript(const Cut &cell, Reading &reading, const QString &text);
    // 7. A comma or full stop the ink does not end in dropped; accents the ink shows and
    // the reading dropped read again.
    QString withMarksAsDrawn(const Cut &cell, QString text);
    // 8. The line network's reading, taken where it reads Chinese surely, or letters
    // Tesseract lost or misread.
    struct NetReading {
        QString text; // the cell's text after this step
        QString before; // and before it
        bool taken = false; // the network's reading is the text
        QString second; // the network's reading
        float secondSure = 0; // how sure it was of its least sure character
        float chineseRival = 0; // how likely it found another Chinese character where it read one
        bool barLost = false; // it sees a plus-minus the text has not
        bool lettersDiffer = false; // it reads a letter's case or a sign otherwise, unsettled
        Turns turns; // of its reading, where taken
        float digitRival = 0; // how likely it found another digit where it read one
    };
    NetReading withLineNet(const Cut &cell, const QString &text);
    // The network's reading with the spaces the picture shows between Chinese and
    // Chinese, Latin letters or digits, measured where the network saw each character
    // (it sets none there itself); `first` is Tesseract's reading.
    // `turns` gets the cell's turns (Turns).
    static QString spacedAsDrawn(const Cut &cell, const TextLineNet::Reading &second, const QString &first,
                                 Turns *turns = nullptr);
    // The blank before each of `text`'s characters, where the network saw them, at the
    // reading size (`second`'s places, one for each character of `text`; none before a
    // space).
    static std::vector<int> roomsBetween(const Cut &cell, const TextLineNet::Reading &second, const QString &text);
    // A sign set apart from its words and figures where typed so ("λ = 780 nm", "< 0.1").
    static bool isSpacedSign(QChar c);
    // `text` with a space beside each such sign that the picture sets apart from its
    // neighbour, where the network read the same characters.
    static QString withSignsSpacedAsDrawn(const Cut &cell, const QString &text, const TextLineNet::Reading &second);
    // `text` where the network reads the same letters but for what Tesseract confuses and
    // it does not: a small "l" for a fixed-width font's "L" with its foot, "_" where
    // Tesseract sees a space, "×" for "x" between figures; a letter whose cases differ in
    // size only ("s", "S") as the ink shows it. `unsettled` is set where they still differ.
    static QString withNetLetters(const Cut &cell, const QString &text, const TextLineNet::Reading &second, bool *unsettled);
    // 9. Signs and case put right where the ink shows them (InkShapes::asDrawn), a
    // plus-minus the network sees, and the raised digits put back.
    QString withSignsAsDrawn(const Cut &cell, NetReading &net);
    // 10. How sure the reading is of its figures, and whether the ink shows a mark it
    // dropped.
    static Result judged(const Cut &cell, const Reading &reading, const QString &text, const NetReading &net);

    // How sure the line network must be of each character for its reading to be taken.
    static constexpr float netTakenFrom = 0.5f;
    // How likely another Chinese character the network saw must be for the cell to be
    // marked (right readings at screen size leave a rival under a sixth).
    static constexpr float chineseRivalDoubted = 0.17f;
    // How likely another digit where the network read one marks the cell for checking:
    // digits read surely leave rivals far under it.
    static constexpr float digitRivalDoubted = 0.1f;

    // The height of a line Tesseract reads best, in pixels from the top of its tallest
    // letters to the bottom of its lowest.
    static constexpr int readingLineHeight = 40;
    // The scale that brings a line `lineHeight` pixels tall to readingLineHeight.
    static double readingScale(int lineHeight);
    // The Latin script's model, read for a cell whose ink shows accents (its file).
    static inline const QString latinModel = QStringLiteral("Latin");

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
    // A cell of several lines read one line at a time, each line as a cell of one.
    Result lineByLine(const cv::Mat &gray, const cv::Mat &ink, const Cut &cell);
    // Steps 3 to 10 on a cut whose raised digits were taken (step 2).
    Result readCut(Cut &cell);
    static QString preferOther(const QList<Word> &first, const QString &second,
                               const std::function<bool(const Word &)> &doubtful,
                               const std::function<bool(const QString &)> &expected);
    CellReader(std::unique_ptr<tesseract::TessBaseAPI> mixed, std::shared_ptr<Others> others);
    static std::unique_ptr<tesseract::TessBaseAPI> load(const QByteArray &languages, QString *error);
    enum class Mode { line, block, word, character };
    static Reading recognise(tesseract::TessBaseAPI &api, const cv::Mat &picture, Mode mode);
    // A second look in one language.
    QString readAgain(Others::Language language, const cv::Mat &picture, Mode mode);
    // The cell read other ways, for ink the first reading found nothing in.
    QString readHarder(const cv::Mat &letters, double scale, bool block);
    // Raised digits at the end of a one-line cell ("km²"): read alone and whited out of
    // `letters`, which is then read without them.
    QString superscripts(cv::Mat &letters, const cv::Mat &letterInk);

    // The network's reading of the cell's line: the one asked of `m_beside` for it, else
    // read now; none without the network.
    std::optional<TextLineNet::Reading> lineReading(const Cut &cell);

    std::unique_ptr<tesseract::TessBaseAPI> m_mixed;
    std::shared_ptr<Others> m_others;
    // The reading of the cell being read, asked of a queue (read()).
    LineNetQueue *m_beside = nullptr;
    int m_ticket = -1;
};
