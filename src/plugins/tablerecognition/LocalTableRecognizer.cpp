#include "LocalTableRecognizer.h"

#include "CellGround.h"
#include "ColourPictures.h"
#include "CellText.h"
#include "CellReader.h"
#include "LineNetQueue.h"
#include "ColumnCheck.h"
#include "DashedLines.h"
#include "FalseLines.h"
#include "FigureGlyphs.h"
#include "FullWidthBrackets.h"
#include "LayoutDoubt.h"
#include "MenuButtons.h"
#include "PromptLines.h"
#include "RulingLines.h"
#include "SoundTable.h"
#include "StrayText.h"
#include "TerminalPlaces.h"
#include "TextGround.h"
#include "TextLayout.h"
#include "TiltCorrection.h"
#include "TotalCheck.h"

#include <QImage>
#include <QSet>
#include <QThread>

#include <opencv2/imgproc.hpp>

#include <atomic>
#include <map>
#include <malloc.h>
#include <thread>

namespace {

using Kind = TableRecognitionError::Kind;

// The cells of one row (`Span` RecognizedCell::rows) or column (::columns) each, by
// their index: the texts of each line, and where the cells are.
struct Line {
    QList<qsizetype> cells;
    QStringList texts;
};
std::map<int, Line> linesOf(const RecognizedTable &table, RecognizedCell::Span RecognizedCell::*along)
{
    std::map<int, Line> lines;
    for (qsizetype i = 0; i < table.cells.size(); ++i) {
        const RecognizedCell::Span &span = table.cells[i].*along;
        if (span.count() == 1) {
            lines[span.lower].cells.append(i);
            lines[span.lower].texts.append(table.cells[i].text);
        }
    }
    return lines;
}

cv::Mat grayOf(const QImage &image)
{
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    cv::Mat gray(grey.height(), grey.width(), CV_8U);
    for (int y = 0; y < grey.height(); ++y)
        std::memcpy(gray.ptr(y), grey.constScanLine(y), size_t(grey.width()));
    return gray;
}

} // namespace

void LocalTableRecognizer::checkColumns(RecognizedTable &table, const QList<WordDoubt> &wordDoubts)
{
    // Tesseract's doubt of a word answered by the word's row or column. Only a word as it
    // was read: no text added to it, nothing put right along its row or its column (a
    // column most of whose cells are misread alike would vouch for the misreading).
    const auto answer = [&table, &wordDoubts](const RecognizedCell &cell, const QString &checked, bool needsSureDigits) {
        const RecognizedTable::Position at{cell.rows.lower, cell.columns.lower};
        const bool asRead = checked == cell.text && std::any_of(wordDoubts.begin(), wordDoubts.end(), [&](const WordDoubt &d) {
            return d.at == at && d.text == cell.text && (d.digitsSure || !needsSureDigits);
        });
        if (asRead)
            table.unread.removeOne(at);
    };
    // Crosses among ticks, down a column and along a row.
    for (const auto &[column, line] : linesOf(table, &RecognizedCell::columns)) {
        const QStringList marks = ColumnCheck::crossesAmongTicks(line.texts);
        for (qsizetype k = 0; k < line.cells.size(); ++k)
            table.cells[line.cells[k]].text = marks[k];
    }
    // The labels of a series along a row first ("Q1", "Q2", ...): a header row has no
    // column to check it by. (Down a column, "第1节", "第2节", ... answer as well.)
    for (const auto &[row, line] : linesOf(table, &RecognizedCell::rows)) {
        const QStringList checked = ColumnCheck::correctedRow(ColumnCheck::crossesAmongTicks(line.texts));
        for (qsizetype k = 0; k < line.cells.size(); ++k) {
            RecognizedCell &cell = table.cells[line.cells[k]];
            if (ColumnCheck::labelsASeries(line.texts, k))
                answer(cell, checked[k], false);
            cell.text = checked[k];
        }
    }
    // A number in doubt is marked for the user to check, as an unread cell is: a changed
    // number must never pass unseen.
    const auto mark = [&table](const RecognizedCell &cell) {
        const RecognizedTable::Position position{cell.rows.lower, cell.columns.lower};
        if (!table.unread.contains(position))
            table.unread.append(position);
    };
    QSet<int> mixed; // columns of figures of many shapes
    for (const auto &[column, line] : linesOf(table, &RecognizedCell::columns)) {
        const QStringList spacedAlike = ColumnCheck::unitsSpacedAlike(ColumnCheck::corrected(line.texts));
        const QStringList checked = ColumnCheck::timesSignsAlike(ColumnCheck::commasAlike(spacedAlike));
        if (ColumnCheck::mixedNumbers(checked))
            mixed.insert(column);
        const QList<bool> doubtful = ColumnCheck::doubtful(checked);
        const QList<bool> vouched = ColumnCheck::sharingShape(checked);
        const QList<bool> iconsRead = ColumnCheck::iconsReadBefore(checked);
        for (qsizetype k = 0; k < line.cells.size(); ++k) {
            RecognizedCell &cell = table.cells[line.cells[k]];
            if (vouched[k])
                answer(cell, checked[k], true);
            if (ColumnCheck::labelsASeries(line.texts, k))
                answer(cell, checked[k], false);
            // A number the column changed is marked as one in doubt: the column may be the
            // one misread.
            // So is a times sign it wrote for a letter, and a comma for a point.
            const bool changed = ColumnCheck::madeDigits(cell.text, checked[k]) || checked[k] != spacedAlike[k];
            cell.text = checked[k];
            if (doubtful[k] || changed || iconsRead[k] || ColumnCheck::hasStraySign(cell.text) || ColumnCheck::hasBrokenForm(cell.text)
                || ColumnCheck::hasZeroAmongCapitals(cell.text))
                mark(cell);
        }
    }
    // Along the header row as well: a header of months or quarters has no column to be
    // doubted by. A body row's figures are of as many shapes as its columns, but where a
    // column's figures are of many shapes (a data sheet: a column for each model, a row
    // for each property), its like cells stand in the rows, and its figures and spaces
    // are doubted along them.
    const std::map<int, Line> rows = linesOf(table, &RecognizedCell::rows);
    for (auto it = rows.begin(); it != rows.end(); ++it) {
        const Line &line = it->second;
        if (it == rows.begin()) {
            const QList<bool> doubtful = ColumnCheck::doubtful(line.texts);
            for (qsizetype k = 0; k < line.cells.size(); ++k) {
                if (doubtful[k])
                    mark(table.cells[line.cells[k]]);
            }
            continue;
        }
        const QList<bool> spaced = ColumnCheck::spacedUnlikeItsLike(line.texts);
        const QList<bool> otherNumbers = ColumnCheck::otherNumbers(line.texts);
        const QList<bool> powerless = ColumnCheck::lostPowers(line.texts);
        const QList<bool> barless = ColumnCheck::lostBars(line.texts);
        const QList<bool> unitless = ColumnCheck::misreadUnits(line.texts);
        const QStringList unitsSpaced = ColumnCheck::unitsSpacedAlike(line.texts);
        for (qsizetype k = 0; k < line.cells.size(); ++k) {
            RecognizedCell &cell = table.cells[line.cells[k]];
            if (spaced[k] || ((otherNumbers[k] || powerless[k] || barless[k] || unitless[k]) && mixed.contains(cell.columns.lower)))
                mark(cell);
            if (mixed.contains(cell.columns.lower))
                cell.text = unitsSpaced[k];
        }
    }
    // A total row against the figures above it, once every cell holds its final text. A
    // merged cell's text stands at its first position ("合计" over three columns).
    QList<QStringList> grid;
    for (const RecognizedCell &cell : std::as_const(table.cells)) {
        while (grid.size() <= cell.rows.lower)
            grid.append(QStringList());
        QStringList &row = grid[cell.rows.lower];
        while (row.size() <= cell.columns.lower)
            row.append(QString());
        row[cell.columns.lower] = cell.text;
    }
    const QList<QList<bool>> unsummed = TotalCheck::doubted(grid);
    for (const RecognizedCell &cell : std::as_const(table.cells)) {
        if (unsummed[cell.rows.lower][cell.columns.lower])
            mark(cell);
    }
}

LocalTableRecognizer::LocalTableRecognizer() = default;

LocalTableRecognizer::~LocalTableRecognizer()
{
    release();
}

void LocalTableRecognizer::release()
{
    {
        std::unique_lock lock(m_keptMutex);
        m_ending = true;
        m_keptChanged.notify_all();
        // A Tesseract instance still loading when the program's statics go would be
        // loading into freed memory: the load ends first.
        m_keptChanged.wait(lock, [this] { return m_loads == 0; });
    }
    freeKeptReaders();
    if (m_freer.joinable())
        m_freer.join();
}

void LocalTableRecognizer::setKeptFor(std::chrono::milliseconds duration)
{
    {
        std::lock_guard lock(m_keptMutex);
        m_keptFor = duration;
        m_keptUntil = std::min(m_keptUntil, std::chrono::steady_clock::now() + duration);
    }
    m_keptChanged.notify_all();
    if (duration.count() <= 0)
        freeKeptReaders();
}

int LocalTableRecognizer::keptReaders()
{
    std::lock_guard lock(m_keptMutex);
    return int(m_kept.size());
}

void LocalTableRecognizer::prepare()
{
    if (!status().available())
        return;
    if (const std::optional<Load> ahead = claimLoad(readerCount(), true))
        load(*ahead);
}

std::optional<LocalTableRecognizer::Load> LocalTableRecognizer::claimLoad(int readers, bool secondReaders)
{
    std::lock_guard lock(m_keptMutex);
    if (m_ending || m_loads > 0 || m_reading > 0 || m_keptFor.count() <= 0)
        return std::nullopt;
    const int missing = std::max(0, readers - int(m_kept.size()));
    if (!m_keptOthers)
        m_keptOthers = std::make_shared<CellReader::Others>();
    if (missing == 0 && (secondReaders ? m_keptOthers->allTried() : m_keptOthers->netTried()))
        return std::nullopt;
    // The second readers are handed out at once: a cell that needs one while it loads
    // waits for that load (each is loaded under its own lock).
    m_keptUntil = std::chrono::steady_clock::now() + m_keptFor;
    m_readersLoading += missing;
    m_readersUnclaimed += missing;
    ++m_loads;
    return Load{missing, m_keptOthers, secondReaders};
}

void LocalTableRecognizer::load(Load what)
{
    // Each reader is handed over as soon as it is loaded: a picture asked for meanwhile
    // starts reading with the first, not once the slowest is in.
    std::vector<std::thread> loading;
    for (int i = 0; i < what.readers; ++i) {
        loading.emplace_back([this, others = what.others] {
            std::vector<std::unique_ptr<CellReader>> reader;
            if (std::unique_ptr<CellReader> opened = CellReader::open(nullptr, others)) {
                ++m_loaded;
                reader.push_back(std::move(opened));
            }
            keep(std::move(reader), others, 1);
        });
    }
    std::vector<std::thread> loadingOthers = what.secondReaders ? loadSecondReaders(what.others) : loadForPicture(what.others);
    for (std::thread &thread : loading)
        thread.join();
    for (std::thread &thread : loadingOthers)
        thread.join();
    what.others.reset();
    // Told under the lock, and nothing of this recogniser touched after it: its owner
    // may be waiting to destroy it.
    std::lock_guard lock(m_keptMutex);
    --m_loads;
    m_keptChanged.notify_all();
}

std::thread LocalTableRecognizer::loading(const std::shared_ptr<CellReader::Others> &others,
                                          std::vector<CellReader::Others::Language> languages, bool net)
{
    const auto ending = [this] {
        std::lock_guard lock(m_keptMutex);
        return m_ending;
    };
    return std::thread([others, ending, languages = std::move(languages), net] {
        for (CellReader::Others::Language language : languages) {
            if (ending())
                return;
            others->read(language, [](tesseract::TessBaseAPI &) { return QString(); });
        }
        if (net && !ending())
            others->net();
    });
}

std::vector<std::thread> LocalTableRecognizer::loadForPicture(const std::shared_ptr<CellReader::Others> &others)
{
    // The Latin script's model as well: nearly every table has a line of Latin letters and
    // digits Tesseract is unsure of, and the model takes longer to load (1 to 3 s) than the
    // table's cells to read; loaded when that line came, the picture waited for it at its end.
    std::vector<std::thread> threads;
    threads.push_back(loading(others, {}, true));
    threads.push_back(loading(others, {CellReader::Others::latin}, false));
    return threads;
}

std::vector<std::thread> LocalTableRecognizer::loadSecondReaders(const std::shared_ptr<CellReader::Others> &others)
{
    // The slowest alone (the Latin script's model is the largest by far), the small ones
    // two to a thread.
    using Language = CellReader::Others::Language;
    std::vector<std::thread> threads;
    threads.push_back(loading(others, {Language::latin}, false));
    threads.push_back(loading(others, {Language::chinese, Language::english}, false));
    threads.push_back(loading(others, {Language::digits}, true));
    return threads;
}

bool LocalTableRecognizer::preparing()
{
    std::lock_guard lock(m_keptMutex);
    return m_loads > 0;
}

std::vector<std::unique_ptr<CellReader>> LocalTableRecognizer::takeReaders(std::shared_ptr<CellReader::Others> &others,
                                                                          int &loadingAhead)
{
    std::lock_guard lock(m_keptMutex);
    ++m_reading;
    loadingAhead = m_readersUnclaimed;
    others = m_keptOthers ? std::move(m_keptOthers) : std::make_shared<CellReader::Others>();
    m_keptOthers.reset();
    return std::exchange(m_kept, {});
}

std::unique_ptr<CellReader> LocalTableRecognizer::readerLoadedAhead()
{
    std::unique_lock lock(m_keptMutex);
    const auto takeKept = [this] {
        std::unique_ptr<CellReader> reader;
        if (!m_kept.empty()) {
            reader = std::move(m_kept.back());
            m_kept.pop_back();
        }
        return reader;
    };
    if (!m_kept.empty() || m_readersUnclaimed == 0)
        return takeKept();
    // Readers being loaded ahead are this picture's: loading others beside them would
    // only double the wait and the memory. Each waits for one of them, not for all.
    --m_readersUnclaimed;
    m_keptChanged.wait(lock, [this] { return !m_kept.empty() || m_readersLoading == 0 || m_ending; });
    return takeKept();
}

void LocalTableRecognizer::keep(std::vector<std::unique_ptr<CellReader>> readers, std::shared_ptr<CellReader::Others> others,
                                int loadedAhead)
{
    std::vector<std::unique_ptr<CellReader>> extra;
    std::shared_ptr<CellReader::Others> extraOthers;
    {
        std::lock_guard lock(m_keptMutex);
        // What is loaded ahead answers the pictures waiting for it first.
        m_readersLoading -= loadedAhead;
        m_readersUnclaimed = std::min(m_readersUnclaimed, m_readersLoading);
        if (m_keptFor.count() <= 0 || m_ending) {
            extra = std::move(readers);
            extraOthers = std::move(others);
        } else {
            // Another picture read at the same time may have kept its readers already.
            for (std::unique_ptr<CellReader> &reader : readers)
                (int(m_kept.size()) < readerCount() ? m_kept : extra).push_back(std::move(reader));
            if (others != m_keptOthers)
                (m_keptOthers ? extraOthers : m_keptOthers) = std::move(others);
            m_keptUntil = std::chrono::steady_clock::now() + m_keptFor;
            // Freed later by a thread of its own: nothing else runs when the user has
            // stopped copying pictures.
            if (!m_freer.joinable()) {
                m_freer = std::thread([this] {
                    std::unique_lock lock(m_keptMutex);
                    while (!m_ending) {
                        if (m_kept.empty() && !m_keptOthers)
                            m_keptChanged.wait(lock);
                        else if (m_keptChanged.wait_until(lock, m_keptUntil) == std::cv_status::timeout
                                 && std::chrono::steady_clock::now() >= m_keptUntil) {
                            lock.unlock();
                            freeKeptReaders();
                            lock.lock();
                        }
                    }
                });
            }
        }
    }
    m_keptChanged.notify_all();
    const bool freed = !extra.empty() || extraOthers;
    extra.clear();
    extraOthers.reset();
    if (freed)
        malloc_trim(0);
}

void LocalTableRecognizer::freeKeptReaders()
{
    std::vector<std::unique_ptr<CellReader>> readers;
    std::shared_ptr<CellReader::Others> others;
    {
        std::lock_guard lock(m_keptMutex);
        readers = std::exchange(m_kept, {});
        others = std::move(m_keptOthers);
    }
    if (readers.empty() && !others)
        return;
    readers.clear();
    others.reset();
    // Give their memory back to the system now, not at some later allocation (a
    // resident program should not keep a recogniser's size).
    malloc_trim(0);
}

int LocalTableRecognizer::readerCount()
{
    return std::clamp(QThread::idealThreadCount(), 1, 3);
}

int LocalTableRecognizer::lineHelpers(int workers)
{
    // The network is nearly half a picture's work, Tesseract a third: as many helpers as
    // readers and one more, on the cores they and the program's own thread leave.
    return std::clamp(QThread::idealThreadCount() - workers - 1, 0, workers + 1);
}

LocalTableEngine::Status LocalTableRecognizer::status()
{
    std::lock_guard lock(m_mutex);
    if (m_status)
        return *m_status;
    Status status;
    status.missingLanguages = CellReader::missingLanguages();
    // Only whether the data is there: asked on the main thread (which engine a picture
    // goes to, the settings' note), where loading it would hold the window for seconds.
    // Data that is there but cannot be loaded is told when a picture's reader is loaded.
    m_status = status;
    return status;
}

double LocalTableRecognizer::grain(const cv::Mat &gray)
{
    // Most of a table's picture is even ground: there the Laplacian is the grain alone,
    // and its median spread is the grain's (a pixel's own noise of spread s gives the
    // four-neighbour Laplacian a spread of about 4.5 s, whose median size is 0.67 of it).
    cv::Mat laplacian;
    cv::Laplacian(gray, laplacian, CV_16S, 1);
    cv::Mat size = cv::abs(laplacian);
    size.convertTo(size, CV_8U);
    int histogram[256] = {};
    for (int y = 0; y < size.rows; ++y) {
        const uchar *row = size.ptr(y);
        for (int x = 0; x < size.cols; ++x)
            ++histogram[row[x]];
    }
    const long half = long(size.total()) / 2;
    long seen = 0;
    int median = 0;
    while (median < 255 && (seen += histogram[median]) <= half)
        ++median;
    return median / 3.0;
}

cv::Mat LocalTableRecognizer::withoutGrain(const cv::Mat &gray)
{
    // A phone's photo or a scan puts grain on the ground that a screenshot has not; the
    // thresholds take its specks for ink (junk cells, a rule's gap, a column more). Smoothed
    // only where the picture's own grain shows, and along edges: a thin line or a letter's
    // stroke differs from its ground far more than the grain does.
    const double level = grain(gray);
    if (level < 1.5)
        return gray;
    cv::Mat smooth;
    cv::bilateralFilter(gray, smooth, 5, 4 * level, 2);
    return smooth;
}

cv::Mat LocalTableRecognizer::letterPicture(const QImage &image)
{
    // Light letters on a dark ground (a dark theme, a coloured header band) are turned
    // over band by band.
    return TextGround::darkLetters(grayOf(image));
}

LocalTableRecognizer::Prepared LocalTableRecognizer::prepared(const QImage &image)
{
    Prepared out;
    out.taken = withoutGrain(grayOf(image));
    out.letters = TextGround::darkLetters(out.taken, &out.gray);
    if (const QImage level = TiltCorrection::levelled(image, out.letters); level.cacheKey() != image.cacheKey()) {
        out.taken = withoutGrain(grayOf(level));
        out.letters = TextGround::darkLetters(out.taken, &out.gray);
        out.chroma = ColourPictures::chromaOf(level);
    } else {
        out.chroma = ColourPictures::chromaOf(image);
    }
    return out;
}

cv::Mat LocalTableRecognizer::inkOf(const cv::Mat &gray, int textHeight, int contrast)
{
    // The window of the local threshold spans more than a stroke is wide: inside a
    // window narrower than a large bold stroke the stroke is its own surroundings, and
    // only its edges count as ink.
    const int window = std::max(25, 2 * textHeight + 1) | 1;
    cv::Mat ink;
    cv::adaptiveThreshold(gray, ink, 255, cv::ADAPTIVE_THRESH_MEAN_C, cv::THRESH_BINARY_INV, window, contrast);
    return ink;
}

cv::Mat LocalTableRecognizer::lineInkOf(const cv::Mat &gray, int textHeight, int contrast)
{
    // Further than a line is thick, less far than a tinted row is tall. A line is darker
    // than what lies on both sides of it; the edge of a tinted area only than one side.
    const int reach = std::max(4, textHeight / 2);
    const auto lightest = [&](cv::Size size, cv::Point anchor) {
        cv::Mat out;
        cv::dilate(gray, out, cv::getStructuringElement(cv::MORPH_RECT, size), anchor);
        return out;
    };
    const cv::Mat above = lightest({1, reach + 1}, {0, reach});
    const cv::Mat below = lightest({1, reach + 1}, {0, 0});
    const cv::Mat left = lightest({reach + 1, 1}, {reach, 0});
    const cv::Mat right = lightest({reach + 1, 1}, {0, 0});
    const cv::Mat across = (cv::min(above, below) - gray) > contrast;
    const cv::Mat down = (cv::min(left, right) - gray) > contrast;
    // Where a rule crosses a line down as dark as itself, neither side of the crossing is
    // lighter: both lines would break there, and a line down through a header row no
    // taller than the line's shortest run would be lost. A gap that both lines bridge is
    // their crossing, where each runs on longer than a letter's stroke (blurred letters
    // bridge their own gaps both ways too).
    const int thickest = std::max(5, textHeight / 2) + 2;
    const auto bridged = [](const cv::Mat &mask, cv::Size gap, cv::Size run) {
        cv::Mat out;
        cv::morphologyEx(mask, out, cv::MORPH_CLOSE, cv::getStructuringElement(cv::MORPH_RECT, gap));
        cv::morphologyEx(out, out, cv::MORPH_OPEN, cv::getStructuringElement(cv::MORPH_RECT, run));
        return out;
    };
    const cv::Mat crossings = bridged(across, {thickest, 1}, {std::max(20, 3 * textHeight), 1})
        & bridged(down, {1, thickest}, {1, std::max(14, textHeight * 17 / 10)});
    return across | down | crossings;
}

namespace {

// The heights of the rules across four fifths of `bounds` or more, within `area` (the
// bounds themselves where none is given) give or take two pixels.
std::vector<int> rulesAcross(const RulingLines &lines, const cv::Rect &bounds, cv::Rect area = {})
{
    if (area.empty())
        area = bounds;
    std::vector<int> rules;
    for (const RulingLines::Segment &s : lines.horizontalSegments) {
        const int across = std::min(s.to, bounds.br().x) - std::max(s.from, bounds.x);
        if (s.position >= area.y - 2 && s.position <= area.br().y + 2 && across * 5 >= bounds.width * 4)
            rules.push_back(s.position);
    }
    return rules;
}

} // namespace

LocalTableRecognizer::Layout LocalTableRecognizer::layout(const cv::Mat &gray)
{
    Layout layout;
    // The tint of every band lifted off: stripes and header bands look like paper to the
    // thresholds below, and their edges are rows' edges.
    const int roughHeight = TextGround::roughTextHeight(gray);
    const cv::Mat ground = TextGround::of(gray, roughHeight);
    const cv::Mat paper = TextGround::lifted(gray, ground);
    cv::Mat ink = inkOf(paper);
    // Outlines of large letters measure as tall as the letters: their height sets the
    // window for the ink that is kept.
    layout.textHeight = TextLayout::textHeight(ink);
    if (layout.textHeight > 12) {
        ink = inkOf(paper, layout.textHeight);
        layout.textHeight = TextLayout::textHeight(ink);
    }
    // Lines are looked for at a lower contrast than letters: a pale line on a tinted
    // header row differs from it by little, and nothing but a line makes a long straight
    // run of such faint ink. Beside dark letters the surroundings' mean darkens and a pale
    // line vanishes from that ink: it is also measured against the lightest pixels just
    // above and below it (beside it, for a line down), which are paper.
    // Where bold words crowd a row the ground's estimate is darker than the band, and a pale
    // line between them vanishes when the band is lifted: lines are also looked for as
    // the picture shows them.
    cv::Mat faintInk = inkOf(paper, layout.textHeight, 8) | lineInkOf(paper, layout.textHeight)
        | lineInkOf(gray, layout.textHeight) | TextGround::bandEdges(ground, ink, layout.textHeight);
    // Rules drawn as dashes or dots (an ASCII table's "+----+" too) are lines.
    faintInk |= DashedLines::joined(ink, layout.textHeight);
    // A JPEG's ringing beside a rule, blurred letters run together: straight, but no lines.
    const RulingLines lines = FalseLines::withoutRunsThroughText(
        FalseLines::withoutHalos(RulingLines::find(faintInk, layout.textHeight), gray), faintInk);
    layout.textInk = FalseLines::withoutBandEnds(FalseLines::withoutRuleEnds(ink & ~lines.mask(), lines, layout.textHeight),
                                                 gray, lines, layout.textHeight);
    // A column of rows' menu buttons (⋯) is no text, and no column of the table.
    layout.textInk = MenuButtons::without(layout.textInk, layout.textHeight);
    // The lines down along a turned band's ends alone bound no cells, and are no letters'
    // ink either: they stay out of the text.
    TableGrid::Found ruled = TableGrid::ruled(FalseLines::withoutBandSides(lines), gray.size(), layout.textHeight);
    layout.grids = std::move(ruled.grids);
    for (TableGrid &grid : layout.grids) {
        TableGrid::leaveOutWindow(grid, layout.textInk, layout.textHeight);
        TableGrid::leaveOutFrameGaps(grid, layout.textInk, layout.textHeight);
        TableGrid::splitSpansByText(grid, layout.textInk, layout.textHeight);
        TableGrid::splitRowsByText(grid, layout.textInk, layout.textHeight);
        TableGrid::splitColumnsByText(grid, layout.textInk, layout.textHeight);
    }
    for (size_t i = 0; i < ruled.openAreas.size(); ++i) {
        // A field framed inside the area, a line of text tall (a toolbar's search box, a
        // path), is the window's: its text is no row of the table round it.
        cv::Mat ink = layout.textInk;
        for (size_t j = 0; j < ruled.openAreas.size(); ++j) {
            const cv::Rect &field = ruled.openAreas[j];
            if (j == i || (field & ruled.openAreas[i]) != field || field.height > 3 * layout.textHeight)
                continue;
            if (ink.data == layout.textInk.data)
                ink = layout.textInk.clone();
            ink(field).setTo(0);
        }
        const cv::Rect framed = TableGrid::aboveStatusBar(lines, gray, layout.textInk,
                                                          TableGrid::insideFrame(lines, ruled.openAreas[i]), layout.textHeight);
        const cv::Rect inside = TableGrid::rowsOfRuledText(ink, framed, rulesAcross(lines, framed), layout.textHeight);
        if (std::optional<TableGrid> grid = TextLayout::borderless(ink, inside, layout.textHeight, ruled.headerSections[i]))
            layout.grids.push_back(std::move(*grid));
    }
    // The text inside bounds a table of rules between its rows, as it bounds one without
    // lines.
    for (const cv::Rect &area : ruled.rowRuledAreas) {
        std::vector<cv::Point> points;
        cv::findNonZero(layout.textInk(area), points);
        if (points.empty())
            continue;
        // The rules across the table's text part its rows; between two, its lines are one row.
        const cv::Rect allText = cv::boundingRect(points) + area.tl();
        const cv::Rect text = TableGrid::rowsOfRuledText(layout.textInk, allText, rulesAcross(lines, allText, area), layout.textHeight);
        if (std::optional<TableGrid> grid = TextLayout::borderless(layout.textInk, text, layout.textHeight)) {
            TableGrid::joinRowsBetweenRules(*grid, rulesAcross(lines, grid->bounds, area));
            TableGrid::leaveOutLonePhraseRows(*grid, layout.textInk, layout.textHeight);
            layout.grids.push_back(std::move(*grid));
        }
    }
    // No table framed by lines: the text of the whole picture may still line up as one
    // (the edges of a shaded header row can look like two rules).
    if (layout.grids.empty()) {
        std::vector<cv::Point> points;
        cv::findNonZero(layout.textInk, points);
        if (!points.empty()) {
            const cv::Rect text = cv::boundingRect(points);
            const cv::Rect rows = TableGrid::rowsOfRuledText(layout.textInk, text, rulesAcross(lines, text), layout.textHeight);
            std::optional<TableGrid> grid = TextLayout::borderless(layout.textInk, rows, layout.textHeight);
            if (!grid && rows != text)
                grid = TextLayout::borderless(layout.textInk, text, layout.textHeight);
            if (grid)
                layout.grids.push_back(std::move(*grid));
        }
    }
    for (TableGrid &grid : layout.grids)
        TableGrid::leaveOutSlivers(grid, layout.textInk, layout.textHeight);
    std::sort(layout.grids.begin(), layout.grids.end(), [](const TableGrid &a, const TableGrid &b) {
        return std::pair(a.bounds.y, a.bounds.x) < std::pair(b.bounds.y, b.bounds.x);
    });
    return layout;
}

LocalTableRecognizer::Layout LocalTableRecognizer::readableLayout(const cv::Mat &gray)
{
    Layout found = layout(gray);
    if (found.textHeight >= smallestLetters)
        return found;
    // A page zoomed out, a print at a screen's resolution: a heading's words run into the
    // next heading, a rule's gap is a pixel. The grids are looked for at twice the size,
    // where the steps' thresholds have room; the cells are read from the picture itself,
    // which the readers enlarge as they need.
    cv::Mat larger;
    cv::resize(gray, larger, {}, 2, 2, cv::INTER_CUBIC);
    found.grids = layout(larger).grids;
    const auto halved = [](const cv::Rect &r) {
        const cv::Point from(r.x / 2, r.y / 2);
        return cv::Rect(from, cv::Point((r.br().x + 1) / 2, (r.br().y + 1) / 2));
    };
    // A cell keeps its text off its rules by a margin sized at the enlarged picture's
    // pixels: two of the picture's own, where a print's tight padding sets the last
    // stroke of a figure a pixel from the rule (the right side of a "0" lost, read "C").
    // The text's ink holds no rule, nor the pixel beside one: a pixel more of the cell
    // takes no line with it.
    const cv::Rect picture(0, 0, gray.cols, gray.rows);
    for (TableGrid &grid : found.grids) {
        grid.bounds = halved(grid.bounds);
        for (TableGrid::Cell &cell : grid.cells) {
            const cv::Rect box = halved(cell.box);
            cell.box = cv::Rect(box.x - 1, box.y - 1, box.width + 2, box.height + 2) & picture;
        }
    }
    return found;
}

TableResult<QList<RecognizedTable>> LocalTableRecognizer::recognize(const QImage &image, const Progress &progress)
{
    // A picture some step was not ready for (a region that came out empty, a size the vision
    // library refuses) fails as itself, with the reason for the log; it never takes the
    // program down, and the next picture is read as ever.
    try {
        return read(image, progress);
    } catch (const std::exception &error) {
        return TableRecognitionError::of(Kind::failed, QString::fromUtf8(error.what()));
    }
}

TableResult<QList<RecognizedTable>> LocalTableRecognizer::read(const QImage &image, const Progress &progress)
{
    const Status ready = status();
    if (!ready.available())
        return TableRecognitionError::of(Kind::engineUnavailable, ready.missingLanguages.join(u' ') + ready.problem);
    if (image.isNull())
        return TableRecognitionError::of(Kind::unreadableImage);

    // Nothing loaded or loading for it (no picture was copied ahead of it): a reader, the
    // line network and the Latin script's reader, which nearly every picture reads with,
    // load beside its layout; more readers once its cells are counted, another second
    // reader when a cell first needs it.
    const std::optional<Load> ahead = claimLoad(1, false);
    if (ahead)
        std::thread([this, what = *ahead] { load(what); }).detach();
    // A photo or a scan is turned level first: the grid is looked for along level lines,
    // and shaded rows are told from the ground along level edges. The layout sees a band
    // turned over no lighter than grey paper beside it; its letters are read turned over
    // plainly (`gray`).
    Prepared picture = prepared(image);
    cv::Mat &taken = picture.taken;
    cv::Mat &gray = picture.gray;
    Layout found = readableLayout(picture.letters);
    if (progress && !progress(0, 0))
        return TableRecognitionError::of(Kind::cancelled);
    if (found.grids.empty())
        return TableRecognitionError::of(Kind::noTables);
    // Text no cell holds is never dropped: rows at a table's edge join it, other lines are
    // read as its header and footer lines, and the rest is counted for the notice.
    for (TableGrid &grid : found.grids) {
        if (grid.columnsByText)
            TableGrid::joinIconColumns(grid, found.textInk, found.textHeight);
    }
    const std::vector<StrayText::Line> strays = StrayText::place(found.textInk, found.grids, found.textHeight);
    for (TableGrid &grid : found.grids) {
        TableGrid::leaveOutHeaderControls(grid, found.textInk, found.textHeight);
        TableGrid::leaveOutSortArrows(grid, found.textInk, found.textHeight);
        TableGrid::leaveOutRowIcons(grid, found.textInk, found.textHeight);
        ColourPictures::leaveOutBeforeText(grid, found.textInk, picture.chroma, found.textHeight);
    }
    // Each cell read on one ground, where the band's turning over stopped short of its end.
    CellGround::even(taken, gray, found.textInk, found.grids, found.textHeight);

    struct Job {
        int table;
        int cell;
    };
    std::vector<Job> jobs;
    for (int t = 0; t < int(found.grids.size()); ++t) {
        for (int c = 0; c < int(found.grids[t].cells.size()); ++c)
            jobs.push_back({t, c});
    }
    std::vector<CellReader::Result> texts(jobs.size());
    std::vector<size_t> strayJobs; // the lines outside the cells that are read
    for (size_t i = 0; i < strays.size(); ++i) {
        if (strays[i].place != StrayText::Line::Place::beside)
            strayJobs.push_back(i);
    }
    std::vector<QString> strayTexts(strays.size());
    std::vector<char> strayGuessed(strays.size(), 0);
    std::atomic<int> next = 0;
    std::atomic<int> done = 0;
    std::atomic<bool> stopped = false;
    std::mutex reporting;
    QString failure;
    QString broken;
    const int total = int(jobs.size());
    std::shared_ptr<CellReader::Others> others;
    int loadingAhead = 0;
    std::vector<std::unique_ptr<CellReader>> readers = takeReaders(others, loadingAhead);
    // Readers kept from an earlier picture or loading ahead all read; new ones are loaded
    // only where the table has cells enough to pay for loading them.
    const int wanted = std::clamp((total + cellsPerReader - 1) / cellsPerReader, 1, readerCount());
    const int workers = std::max(std::min(int(readers.size()) + loadingAhead, total), std::min(wanted, total));
    readers.resize(size_t(std::max(workers, int(readers.size()))));
    // The line network reads each cell's line beside its Tesseract reading, on cores the
    // readers leave free.
    LineNetQueue lineNet([others] { return others->net(); });
    const auto work = [&](size_t slot) {
        std::unique_ptr<CellReader> &reader = readers[slot];
        if (!reader)
            reader = readerLoadedAhead();
        if (!reader) {
            QString error;
            reader = CellReader::open(&error, others);
            if (!reader) {
                std::lock_guard lock(reporting);
                failure = error;
                stopped = true;
                return;
            }
            ++m_loaded;
        }
        // The lines outside the cells after the cells, by whichever reader is free: read
        // after the last cell by one reader alone, they held the picture up.
        try {
            for (int i = next++; i < total + int(strayJobs.size()) && !stopped; i = next++) {
                if (i >= total) {
                    const size_t stray = strayJobs[size_t(i - total)];
                    const CellReader::Result read =
                        reader->read(gray, found.textInk, strays[stray].box, found.textHeight, &lineNet);
                    strayTexts[stray] = read.text;
                    strayGuessed[stray] = read.guessed;
                    continue;
                }
                const TableGrid::Cell &cell = found.grids[jobs[i].table].cells[jobs[i].cell];
                texts[i] = reader->read(gray, found.textInk, cell.box, found.textHeight, &lineNet);
                const int finished = ++done;
                std::lock_guard lock(reporting);
                if (progress && !stopped && !progress(finished, total))
                    stopped = true;
            }
        } catch (const std::exception &error) {
            // Thrown on a reading thread it would end the program: the picture fails
            // instead, once every thread has stopped and the readers are kept.
            std::lock_guard lock(reporting);
            broken = QString::fromUtf8(error.what());
            stopped = true;
        }
    };
    std::vector<std::thread> helpers;
    for (int h = 0; h < lineHelpers(workers); ++h)
        helpers.emplace_back([&lineNet] { lineNet.help(); });
    std::vector<std::thread> threads;
    for (int w = 1; w < workers; ++w)
        threads.emplace_back(work, size_t(w));
    work(0);
    for (std::thread &thread : threads)
        thread.join();
    lineNet.stop();
    for (std::thread &thread : helpers)
        thread.join();
    std::erase(readers, nullptr);
    keep(std::move(readers), std::move(others));
    {
        std::lock_guard lock(m_keptMutex);
        --m_reading;
    }
    if (!failure.isEmpty())
        return TableRecognitionError::of(Kind::engineUnavailable, failure);
    if (!broken.isEmpty())
        return TableRecognitionError::of(Kind::failed, broken);
    if (stopped)
        return TableRecognitionError::of(Kind::cancelled);

    // A word processor sets room of its own at every turn between Chinese and figures; where
    // a turn of the table's all but touches, there is none, and the turns a cell spaces as
    // wide as a typed space alike are typed spaces ("灰色 1 只装").
    // Where none touches, that room is known from the turns held back, and a turn spaced
    // alone in its line no wider than it (a fifth more: the room is measured to the ink,
    // and a digit's side leaves some) may be the same room ("4 层 B234" printed for
    // 4层 B234) or a space typed once ("2024 销售额"), which look alike: the cell keeps
    // its space and is marked for checking.
    std::vector<bool> touching(found.grids.size(), false);
    std::vector<int> room(found.grids.size(), -1);
    for (int i = 0; i < total; ++i) {
        const size_t t = size_t(jobs[i].table);
        touching[t] = touching[t] || texts[i].turns.touching;
        room[t] = std::max(room[t], texts[i].turns.room);
    }
    for (int i = 0; i < total; ++i) {
        const size_t t = size_t(jobs[i].table);
        const CellReader::Turns &turns = texts[i].turns;
        if (!turns.heldBack.isEmpty() && touching[t])
            texts[i].text = CellText::spacedAt(texts[i].text, turns.heldBack);
        // A turn to a figure taken for the room beside a wider turn to a word of letters:
        // where a turn of the table touches, the print sets no room, and it was a typed
        // space narrower than the other ("Type-C 数据线 2米" printed by Calc); where the
        // table shows neither, the two look alike, and the cell is marked for checking.
        if (!turns.roomBesideLetters.isEmpty() && touching[t])
            texts[i].text = CellText::spacedAt(texts[i].text, turns.roomBesideLetters);
        else if (!turns.roomBesideLetters.isEmpty() && room[t] < 0)
            texts[i].digitConfidence = texts[i].digitSymbolConfidence = 0;
        // A letter alone as far from Chinese as a typed space: the room where the table
        // shows one at least as wide ("型号 A" printed for 型号A), else a typed space ("U 盘"),
        // for sure only where the table shows no room at all.
        for (qsizetype k = 0; k < turns.lone.size() && k < turns.loneGaps.size(); ++k) {
            if (!touching[t] && room[t] >= 0 && turns.loneGaps[k] * 5 <= room[t] * 6)
                continue;
            texts[i].text = CellText::spacedAt(texts[i].text, {turns.lone[k]});
            if (!touching[t])
                texts[i].digitConfidence = texts[i].digitSymbolConfidence = 0;
        }
        if (touching[t] || room[t] < 0)
            continue;
        for (qsizetype k = 0; k < turns.spacedGaps.size(); ++k) {
            const int gap = turns.spacedGaps[k];
            if (gap * 5 <= room[t] * 6)
                texts[i].digitConfidence = texts[i].digitSymbolConfidence = 0;
            // Where the same line's turn to a word of letters stands wider than the room, a
            // space typed there adds to it, and this turn, not much wider than the room,
            // has none ("4 层 B234" printed for 4层 B234; a narrow "1" leaves more).
            const int beside = k < turns.letterTurnBeside.size() ? turns.letterTurnBeside[k] : -1;
            if (k < turns.spaced.size() && gap * 5 <= room[t] * 7 && beside * 5 > room[t] * 7 && beside > gap) {
                texts[i].text = CellText::unspacedAt(texts[i].text, turns.spaced[k]);
                texts[i].digitConfidence = texts[i].digitSymbolConfidence = 0;
            }
        }
    }
    // A table a terminal prints: its characters held against their places (TerminalPlaces).
    std::vector<bool> misplaced(size_t(total), false);
    for (int t = 0; t < int(found.grids.size()); ++t) {
        std::vector<GlyphKinds::Cell> cells;
        std::vector<int> of;
        for (int i = 0; i < total; ++i) {
            if (jobs[i].table != t)
                continue;
            const TableGrid::Cell &cell = found.grids[size_t(t)].cells[size_t(jobs[i].cell)];
            cells.push_back({.box = cell.box, .text = texts[i].text, .row = cell.rows.lower,
                             .oneRow = cell.rows.lower == cell.rows.upper});
            of.push_back(i);
        }
        TerminalPlaces::putRight(found.textInk, cells);
        // Then its figures, in any font, against the digits drawn exactly like them.
        FigureGlyphs::putRight(found.textInk, cells);
        // And its brackets against the full-width ones it draws round Chinese words.
        FullWidthBrackets::putRight(found.textInk, cells);
        for (size_t c = 0; c < cells.size(); ++c) {
            texts[size_t(of[c])].text = cells[c].text;
            misplaced[size_t(of[c])] = cells[c].doubted;
        }
        // A table laid out by its text: a cell that does not fall into the columns as the
        // others do may hold another cell's words, read right but in the wrong place.
        // A table ruled by lines may be ruled by a window's frame instead: headings that
        // stand in its body put every row one off there too.
        const TableGrid &grid = found.grids[size_t(t)];
        std::vector<LayoutDoubt::Cell> placed;
        for (const int i : of) {
            const TableGrid::Cell &cell = grid.cells[size_t(jobs[size_t(i)].cell)];
            placed.push_back({cell.rows, cell.columns, texts[size_t(i)].text});
        }
        const std::vector<bool> doubted = grid.columnsByText ? LayoutDoubt::doubted(placed) : LayoutDoubt::headingsInBody(placed, true);
        for (size_t c = 0; c < placed.size(); ++c)
            misplaced[size_t(of[c])] = misplaced[size_t(of[c])] || doubted[c];
    }
    QList<RecognizedTable> tables;
    QList<QList<WordDoubt>> wordDoubts; // of each table
    std::vector<bool> byText; // of each table: laid out by its text
    for (int i = 0; i < total; ++i) {
        if (jobs[i].cell == 0) {
            tables.append(RecognizedTable{});
            wordDoubts.append(QList<WordDoubt>{});
            byText.push_back(found.grids[size_t(jobs[i].table)].columnsByText);
        }
        const TableGrid::Cell &cell = found.grids[jobs[i].table].cells[jobs[i].cell];
        tables.last().cells.append({texts[i].text, cell.rows, cell.columns});
        // Digits Tesseract was unsure of are as likely misread as not: marked for checking.
        const bool unsure = !texts[i].text.isEmpty() && texts[i].digitConfidence < doubtedBelow;
        if (texts[i].unread || texts[i].markMissing || unsure || misplaced[size_t(i)])
            tables.last().unread.append({cell.rows.lower, cell.columns.lower});
        if (unsure && !texts[i].unread && !texts[i].markMissing && !misplaced[size_t(i)])
            wordDoubts.last().append(WordDoubt{{cell.rows.lower, cell.columns.lower}, texts[i].text,
                                               texts[i].digitSymbolConfidence >= sureDigitFrom});
    }
    std::vector<PromptLines::Taken> prompts(size_t(tables.size()));
    for (qsizetype t = 0; t < tables.size(); ++t) {
        if (byText[size_t(t)])
            prompts[size_t(t)] = PromptLines::takeOut(tables[t]);
        // Saved with its doubts marked rather than refused.
        SoundTable::make(tables[t]);
        QList<QString *> texts;
        for (RecognizedCell &cell : tables[t].cells)
            texts.append(&cell.text);
        CellText::useChineseDegrees(texts);
        checkColumns(tables[t], wordDoubts[t]);
    }
    for (size_t i = 0; i < strays.size(); ++i) {
        RecognizedTable &table = tables[std::min(strays[i].table, int(tables.size()) - 1)];
        const QStringList lines = strayTexts[i].split(u'\n', Qt::SkipEmptyParts);
        // Within what a sheet holds: a page of text around a table is told, not refused.
        // Ink the two readers read otherwise (a toolbar's icons) is no line of the table's:
        // told as a part of the picture not read, as a line read as nothing is.
        if (lines.isEmpty() || strayGuessed[i] || table.header.size() + table.footer.size() + lines.size() > RecognizedTable::maxHeaderAndFooterLines)
            ++table.unplaced;
        else
            (strays[i].place == StrayText::Line::Place::header ? table.header : table.footer).append(lines);
        // A row kept as a line: its words are there, but not in the table's cells.
        if (strays[i].unplacedRow && !lines.isEmpty() && !strayGuessed[i])
            ++table.unplaced;
    }
    // A prompt taken out of a table's rows stands right above or below it.
    for (qsizetype t = 0; t < tables.size(); ++t) {
        if (!prompts[size_t(t)].above.isEmpty())
            tables[t].header.append(prompts[size_t(t)].above);
        if (!prompts[size_t(t)].below.isEmpty())
            tables[t].footer.prepend(prompts[size_t(t)].below);
    }
    // More tables than a workbook holds (a picture of many small grids): the first ones
    // are saved, and the notice says that the rest of the picture was not read.
    if (tables.size() > RecognizedTable::maxTables) {
        int left = 0;
        for (qsizetype t = RecognizedTable::maxTables; t < tables.size(); ++t)
            left += 1 + tables[t].unplaced;
        tables.resize(RecognizedTable::maxTables);
        tables.last().unplaced += left;
    }
    return tables;
}
