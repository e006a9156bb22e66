#pragma once

#include "CellReader.h"
#include "TableGrid.h"
#include "imagetables/LocalTableEngine.h"

#include <opencv2/core.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class QImage;

// Recognises the tables of a picture on this machine. The picture is made dark letters
// on a light ground (dark areas are turned over), binarised, and its ruling lines found;
// every ruled area is a table whose grid and merged cells come from its lines, and
// without lines the text's alignment gives the rows and columns (TextLayout). Each cell
// is then read by Tesseract on several threads at once, each with a reader of its own.
// The readers (tens of megabytes each) are kept a while after a picture (keptFor), and
// may be loaded ahead of one that is likely to come (prepare()).
//
// Thread-safe: recognize() may run on several threads at once.
class LocalTableRecognizer final : public LocalTableEngine {
public:
    LocalTableRecognizer();
    ~LocalTableRecognizer() override;

    // At most this many cells are read at the same time.
    static int readerCount();
    // Threads reading cells' lines with the line network beside `workers` readers.
    static int lineHelpers(int workers);
    // A table gets another reader for every so many cells.
    static constexpr int cellsPerReader = 30;
    // A cell whose digits Tesseract was less sure of than this (0 to 100) is marked for
    // checking: below it a third of such readings were wrong, above it one in sixteen.
    static constexpr float doubtedBelow = 80;
    // How long the readers are kept after a picture.
    static constexpr std::chrono::milliseconds keptFor{60'000};
    void setKeptFor(std::chrono::milliseconds duration);
    // How many readers are kept now, and how many this recogniser has loaded so far.
    int keptReaders();
    int loadedReaders() const { return m_loaded; }

    Status status() override;
    // Loads readerCount() readers, every second reader and the line network, side by side
    // (each is one core's work for a second or more). A picture asked for meanwhile waits
    // for the readers and reads with them; a second reader or the network it needs waits
    // for that one's load. Nothing while a picture is read (it loads what it needs) or
    // after release().
    void prepare() override;
    // Waits for prepare() to end, frees what is kept and stops its freeing thread; a
    // picture read later keeps nothing.
    void release() override;
    // Whether prepare() is loading now.
    bool preparing();
    TableResult<QList<RecognizedTable>> recognize(const QImage &image, const Progress &progress) override;

    // The steps, for the tests.
    // The picture as dark letters on a light ground (8-bit grey).
    static cv::Mat letterPicture(const QImage &image);
    // The picture as a copy is read: its grain smoothed away (`taken`), turned level, and
    // as dark letters on a light ground for the layout (`letters`) and plainly turned over
    // for reading (`gray`).
    struct Prepared {
        cv::Mat taken;
        cv::Mat gray;
        cv::Mat letters;
        cv::Mat chroma; // how far from grey each pixel of the picture is (ColourPictures::chromaOf)
    };
    static Prepared prepared(const QImage &image);
    // How grainy the picture (8-bit grey) is: the spread of its pixels' own noise.
    static double grain(const cv::Mat &gray);
    // The picture with its grain smoothed away, where it has grain to speak of (a photo's);
    // as it is otherwise.
    static cv::Mat withoutGrain(const cv::Mat &gray);
    // 255 where there is ink, for letters about `textHeight` pixels tall: pixels darker
    // than their surroundings by `contrast`.
    static cv::Mat inkOf(const cv::Mat &gray, int textHeight = 12, int contrast = 20);
    // 255 where a pixel is darker by `contrast` than the lightest pixels near it across a
    // line (above and below, or left and right): faint lines, also beside dark letters.
    static cv::Mat lineInkOf(const cv::Mat &gray, int textHeight, int contrast = 8);
    // The grids of every table in the picture, top to bottom, with the text-only ink.
    struct Layout {
        std::vector<TableGrid> grids;
        cv::Mat textInk;
        int textHeight = 0;
    };
    static Layout layout(const cv::Mat &gray);
    // Tall letters (capitals, digits, Chinese characters) shorter than this, a font under
    // about 12 px, leave the layout a pixel or two between words and between columns.
    static constexpr int smallestLetters = 10;
    // layout(), with the grids of such small letters found on the picture enlarged to twice
    // its size and brought back to its own pixels.
    static Layout readableLayout(const cv::Mat &gray);
    // A cell whose digits were each read at least this surely, though Tesseract was
    // unsure of the word (of a separator, a sign or a letter beside them), is not doubted
    // where its column vouches for the rest of it: its shape is the one most of the
    // column's cells share.
    static constexpr float sureDigitFrom = 98;
    // A cell marked for no other cause than Tesseract's doubt of a word: where it stands,
    // its text as read, and whether each of its digits was read at least sureDigitFrom.
    struct WordDoubt {
        RecognizedTable::Position at;
        QString text;
        bool digitsSure = false;
    };
    // Puts right the cells a look at their row or column shows misread, and marks those whose
    // number it doubts (ColumnCheck). The marks of `wordDoubts` that the cells' row or
    // column answers are taken off: a label a series carries on ("Q1" before "Q2"), sure
    // digits in a word of its column's shape.
    static void checkColumns(RecognizedTable &table, const QList<WordDoubt> &wordDoubts = {});

private:
    // recognize()'s work, which may throw where a picture meets a step unprepared for it.
    TableResult<QList<RecognizedTable>> read(const QImage &image, const Progress &progress);
    // Readers loaded for an earlier picture or ahead of this one, and the second readers;
    // `loadingAhead` tells how many more are loading ahead that no picture waits for yet.
    std::vector<std::unique_ptr<CellReader>> takeReaders(std::shared_ptr<CellReader::Others> &others, int &loadingAhead);
    // A reader kept, or the next one loaded ahead that no other worker waits for, once
    // loaded; none where none is loading or its load failed.
    std::unique_ptr<CellReader> readerLoadedAhead();
    // Keeps readers for the next picture; `loadedAhead` of them (or of failed loads) come
    // from a load ahead.
    void keep(std::vector<std::unique_ptr<CellReader>> readers, std::shared_ptr<CellReader::Others> others,
              int loadedAhead = 0);
    // What one load ahead of a picture loads: `readers` readers, and every second reader
    // and the line network into `others`, or the network and the Latin script's reader.
    struct Load {
        int readers = 0;
        std::shared_ptr<CellReader::Others> others;
        bool secondReaders = false;
    };
    // The load of what is missing of that, claimed (the picture asked for meanwhile waits
    // for its readers); none where nothing is missing, a picture is read or one loads.
    std::optional<Load> claimLoad(int readers, bool secondReaders);
    void load(Load what);
    // A thread loading the second readers of `languages`, then the line network where `net`,
    // into `others`; it stops at release().
    std::thread loading(const std::shared_ptr<CellReader::Others> &others, std::vector<CellReader::Others::Language> languages,
                        bool net);
    // Threads loading every second reader and the line network into `others`.
    std::vector<std::thread> loadSecondReaders(const std::shared_ptr<CellReader::Others> &others);
    // Threads loading what a picture read with nothing loaded needs beside its reader: the
    // line network and the Latin script's second reader.
    std::vector<std::thread> loadForPicture(const std::shared_ptr<CellReader::Others> &others);
    void freeKeptReaders();

    std::mutex m_mutex;
    std::optional<Status> m_status;

    std::mutex m_keptMutex;
    std::condition_variable m_keptChanged;
    std::vector<std::unique_ptr<CellReader>> m_kept;
    std::shared_ptr<CellReader::Others> m_keptOthers;
    std::chrono::steady_clock::time_point m_keptUntil;
    std::chrono::milliseconds m_keptFor = keptFor;
    bool m_ending = false;
    // Readers a load ahead is still loading, and how many of them no picture's worker
    // waits for yet.
    int m_readersLoading = 0;
    int m_readersUnclaimed = 0;
    // Calls of prepare() under way (their second readers may still be loading).
    int m_loads = 0;
    // Pictures being read.
    int m_reading = 0;
    std::thread m_freer;
    std::atomic<int> m_loaded = 0;
};
