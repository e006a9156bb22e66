#pragma once

#include "TestEnvironment.h"
#include "TestFiles.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QGuiApplication>
#include <QProcess>
#include <QStringList>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <thread>

// Helpers of the tests of our desktop layer and of what is built on it.

// Tests against a real X server and real X clients. Under the offscreen platform of the
// plain test run they step aside; an end-to-end script (tests/e2e/x11_platform_test.sh and
// the others that name the program) runs them on a private Xvfb with VASTEL_REQUIRE_X11
// set, where a missing display is a failure.
#define VASTEL_REQUIRE_X11()                                                                    \
    do {                                                                                        \
        if (QGuiApplication::platformName() != QLatin1String("xcb")) {                          \
            if (qEnvironmentVariableIsSet("VASTEL_REQUIRE_X11"))                                \
                FAIL() << "an X11 display was required";                                        \
            VASTEL_LEAVE_TO("the end-to-end script that runs this program on Xvfb");           \
        }                                                                                       \
    } while (false)

// How many times longer than on a quiet machine a wait may take: the load over the cores,
// from 1 to 4 (VASTEL_TEST_PATIENCE sets it). A wait ends as soon as its condition holds,
// so a longer limit costs a passing run nothing; under a run of twice the cores beside
// busy loops a window manager answers several times slower than the limits assumed.
inline double testPatience()
{
    if (const QByteArray set = qgetenv("VASTEL_TEST_PATIENCE"); !set.isEmpty())
        return std::max(1.0, set.toDouble());
    double load = 0;
    if (getloadavg(&load, 1) != 1)
        return 1.0;
    const double cores = std::max(1u, std::thread::hardware_concurrency());
    return std::clamp(load / cores, 1.0, 4.0);
}

// Keeps the event loop turning (our clipboard answers other programs from it) until the
// condition holds or the time is up (stretched by testPatience()).
inline bool waitUntil(const std::function<bool()> &condition, int milliseconds = 5000)
{
    QDeadlineTimer deadline(qint64(milliseconds * testPatience()));
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    return true;
}

// Keeps the event loop turning for a while, for checking that something does NOT happen.
inline void runEventLoopFor(int milliseconds)
{
    waitUntil([] { return false; }, milliseconds);
}

// A small program for a test: `script` as an executable file only its owner may run.
inline void writeTestProgram(const QString &path, const QByteArray &script)
{
    writeTestFile(path, script);
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// An image in a file format ("png", "tiff", "jpeg").
inline QByteArray encodedImage(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, format).write(image);
    return bytes;
}

// A one-pixel PNG whose header claims `width` by `height` pixels (a stored picture
// beyond the pixel limit, without the memory to make one).
inline QByteArray pngClaiming(quint32 width, quint32 height)
{
    QByteArray bytes = encodedImage(QImage(1, 1, QImage::Format_RGB32), "png");
    const auto put = [&bytes](int at, quint32 value) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = char((value >> (24 - 8 * i)) & 0xFF);
    };
    put(16, width);
    put(20, height);
    // The header chunk's CRC-32 over its type and data (bytes 12 to 28), or the decoder
    // refuses it as damaged before it reads the size.
    quint32 crc = 0xFFFFFFFFu;
    for (int i = 12; i < 29; ++i) {
        crc ^= quint8(bytes[i]);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    put(29, ~crc);
    return bytes;
}

// Runs a program to its end while our event loop keeps answering clipboard requests.
inline QByteArray runToEnd(const QString &program, const QStringList &arguments, const QByteArray &input = {})
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted(5000))
        return "<did not start>";
    process.write(input);
    process.closeWriteChannel();
    waitUntil([&] { return process.state() == QProcess::NotRunning; }, 10000);
    return process.readAllStandardOutput();
}

// What another program sees on the clipboard, through xclip: the offered targets, and
// the content of one target.
inline QStringList offeredTargets()
{
    return QString::fromUtf8(runToEnd(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"),
                                                                 QStringLiteral("-o"), QStringLiteral("-t"), QStringLiteral("TARGETS")}))
        .split(u'\n', Qt::SkipEmptyParts);
}

inline QByteArray pasted(const QString &target)
{
    return runToEnd(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-o"),
                                               QStringLiteral("-t"), target});
}

// Another program that owns the clipboard with one type for as long as it lives.
class XclipCopy {
public:
    XclipCopy(const QString &target, const QByteArray &content)
    {
        // -quiet keeps xclip in the foreground, so that it ends with this object.
        m_process.start(QStringLiteral("xclip"),
                        {QStringLiteral("-quiet"), QStringLiteral("-selection"), QStringLiteral("clipboard"),
                         QStringLiteral("-t"), target, QStringLiteral("-i")});
        m_process.waitForStarted(5000);
        m_process.write(content);
        m_process.closeWriteChannel();
    }
    ~XclipCopy()
    {
        m_process.kill();
        m_process.waitForFinished(2000);
    }

private:
    QProcess m_process;
};

// xclip as the owner of a copy, held still (stopped) while a request waits in its queue,
// so that the request is answered only after the asker gave up on it. Like other
// programs built on Xlib's defaults, xclip ends on the X error of writing to a window
// that is gone.
class PausableXclip {
public:
    PausableXclip(const QString &target, const QByteArray &content)
    {
        m_process.start(QStringLiteral("xclip"), {QStringLiteral("-quiet"), QStringLiteral("-selection"),
                                                  QStringLiteral("clipboard"), QStringLiteral("-t"), target,
                                                  QStringLiteral("-i")});
        m_process.waitForStarted(5000);
        // Written out here: the test holds the event loop still while xclip takes over.
        m_process.write(content);
        while (m_process.bytesToWrite() > 0 && m_process.waitForBytesWritten(5000)) {
        }
        m_process.closeWriteChannel();
    }
    ~PausableXclip()
    {
        resume();
        m_process.kill();
        m_process.waitForFinished(2000);
    }
    void pause() { ::kill(pid_t(m_process.processId()), SIGSTOP); }
    void resume() { ::kill(pid_t(m_process.processId()), SIGCONT); }
    bool isRunning()
    {
        m_process.waitForFinished(0); // takes note of an end the event loop has not seen
        return m_process.state() == QProcess::Running;
    }
    QByteArray errors() { return m_process.readAllStandardError(); }

private:
    QProcess m_process;
};
