#pragma once

#include "TextLineNet.h"

#include <opencv2/core.hpp>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>

// The line network's readings of a picture's cells, made beside their Tesseract readings:
// a cell's reader hands its line over as soon as the cell is cut and reads on with
// Tesseract, helper threads read the lines handed over, and the reader takes its line's
// reading when it needs it, reading it on its own thread where no helper has begun it
// yet. So the network, the larger part of a picture's work, runs on cores the readers
// leave free (each reader holds a Tesseract instance of 60 to 110 MB, so there are few),
// and no line is read twice or waits for a helper that is busy elsewhere. Each line is
// read exactly as TextLineNet::read() reads it alone.
//
// Thread-safe.
class LineNetQueue {
public:
    // `net` gives the network (waiting for its load where it loads); none where its files
    // are missing.
    explicit LineNetQueue(std::function<const TextLineNet *()> net);
    ~LineNetQueue();

    // Hands `line` over (its pixels are not changed while it waits); its ticket.
    int add(const cv::Mat &line);
    // The reading of the line of `ticket`: read now on this thread where no helper has
    // begun it, else waited for. None where there is no network. Once for each ticket.
    std::optional<TextLineNet::Reading> take(int ticket);
    // The line of `ticket` is not needed: a helper that has not begun it never reads it.
    void drop(int ticket);
    // Reads the lines handed over, oldest first, until stop(): a helper thread's work.
    void help();
    // Helpers end after the line they read; lines not begun are not read.
    void stop();
    // How many lines the network has read for this queue (helpers and takers).
    int linesRead();

private:
    enum class State { waiting, reading, read, dropped };
    struct Line {
        cv::Mat pixels;
        State state = State::waiting;
        std::optional<TextLineNet::Reading> reading;
    };
    // The reading of `line`, waiting, made with `lock` let go meanwhile.
    std::optional<TextLineNet::Reading> readOutside(std::unique_lock<std::mutex> &lock, Line &line);

    std::function<const TextLineNet *()> m_net;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Line> m_lines; // by ticket
    size_t m_next = 0; // the oldest line a helper may find waiting
    bool m_stopped = false;
    int m_linesRead = 0;
};
