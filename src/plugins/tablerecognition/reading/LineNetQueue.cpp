/*
 * Queues lines of pixels for a net, read ahead by threads inside help() or, where none has begun,
 * by the caller of take() itself. add() gives a ticket, the line's index, for one later take() or
 * drop(). One mutex guards the lines and their states, and the net runs outside it.
 */
#include "LineNetQueue.h"

LineNetQueue::LineNetQueue(std::function<const TextLineNet *()> net)
    : m_net(std::move(net))
{
}

LineNetQueue::~LineNetQueue() = default;

int LineNetQueue::add(const cv::Mat &line)
{
    std::lock_guard lock(m_mutex);
    m_lines.push_back({line, State::waiting, std::nullopt});
    m_changed.notify_all();
    return int(m_lines.size()) - 1;
}

std::optional<TextLineNet::Reading> LineNetQueue::readOutside(std::unique_lock<std::mutex> &lock, Line &line)
{
    // Set before the lock is let go, so that no other thread picks the same line.
    line.state = State::reading;
    const cv::Mat pixels = std::exchange(line.pixels, cv::Mat());
    lock.unlock();
    const TextLineNet *net = m_net();
    std::optional<TextLineNet::Reading> reading = net ? std::optional(net->read(pixels)) : std::nullopt;
    lock.lock();
    // A deque's elements stay where they are as it grows at its end: `line` still holds.
    m_linesRead += net ? 1 : 0;
    return reading;
}

std::optional<TextLineNet::Reading> LineNetQueue::take(int ticket)
{
    std::unique_lock lock(m_mutex);
    Line &line = m_lines.at(size_t(ticket));
    if (line.state == State::waiting) {
        std::optional<TextLineNet::Reading> reading = readOutside(lock, line);
        line.state = State::dropped; // taken: nothing more to keep
        return reading;
    }
    // A helper has this line in hand or has finished it; help() wakes this wait once the reading
    // is stored.
    m_changed.wait(lock, [&line] { return line.state == State::read; });
    line.state = State::dropped;
    return std::move(line.reading);
}

void LineNetQueue::drop(int ticket)
{
    std::lock_guard lock(m_mutex);
    Line &line = m_lines.at(size_t(ticket));
    // A line already being read is left to finish.
    if (line.state == State::waiting) {
        line.state = State::dropped;
        line.pixels.release();
    }
}

void LineNetQueue::help()
{
    std::unique_lock lock(m_mutex);
    while (true) {
        // No line goes back to waiting, so m_next need never step back.
        while (m_next < m_lines.size() && m_lines[m_next].state != State::waiting)
            ++m_next;
        if (m_stopped)
            return;
        if (m_next == m_lines.size()) {
            m_changed.wait(lock);
            continue;
        }
        Line &line = m_lines[m_next];
        line.reading = readOutside(lock, line);
        line.state = State::read;
        // Takers and idle helpers wait on the same condition, so all are woken.
        m_changed.notify_all();
    }
}

void LineNetQueue::stop()
{
    std::lock_guard lock(m_mutex);
    m_stopped = true;
    m_changed.notify_all();
}

int LineNetQueue::linesRead()
{
    std::lock_guard lock(m_mutex);
    return m_linesRead;
}
