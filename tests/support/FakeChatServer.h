#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <functional>

// The scripted service of tests/support/fake_chat_server.py on 127.0.0.1, run for one
// test: it answers the script's answers in turn and records every request it gets. See
// the script for the form of an answer.
class FakeChatServer {
public:
    explicit FakeChatServer(const QJsonArray &script)
    {
        QFile file(m_folder.filePath(QStringLiteral("script.json")));
        file.open(QIODevice::WriteOnly);
        file.write(QJsonDocument(script).toJson());
        file.close();
        m_process.setProgram(QStringLiteral("/usr/bin/python3"));
        m_process.setArguments({QStringLiteral(VASTEL_SOURCE_DIR "/tests/support/fake_chat_server.py"),
                                QStringLiteral("--script"), file.fileName(), QStringLiteral("--record"), recordPath()});
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
        if (!m_process.waitForStarted(10000))
            return;
        QByteArray line;
        QDeadlineTimer deadline(20000);
        while (!line.endsWith('\n') && !deadline.hasExpired()) {
            m_process.waitForReadyRead(200);
            line += m_process.readLine();
        }
        if (line.startsWith("port "))
            m_port = line.mid(5).trimmed().toInt();
    }
    ~FakeChatServer()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }

    bool isRunning() const { return m_port > 0; }
    int port() const { return m_port; }
    // A versioned base address on the service, as a user types it.
    QString baseURL() const { return QStringLiteral("http://127.0.0.1:%1/v1").arg(m_port); }

    // The requests so far, oldest first, each {"index", "method", "path", "headers",
    // "body", "bodyBase64"}; and {"closed": n} where the client went away from the n-th.
    QList<QJsonObject> records() const
    {
        QList<QJsonObject> records;
        QFile file(recordPath());
        if (!file.open(QIODevice::ReadOnly))
            return records;
        for (const QByteArray &line : file.readAll().split('\n')) {
            if (!line.trimmed().isEmpty())
                records.append(QJsonDocument::fromJson(line).object());
        }
        return records;
    }
    QList<QJsonObject> requests() const
    {
        QList<QJsonObject> requests;
        for (const QJsonObject &record : records()) {
            if (record.contains(QLatin1String("method")))
                requests.append(record);
        }
        return requests;
    }
    // A header of a recorded request, looked up without regard to case.
    static QString header(const QJsonObject &request, const QString &name)
    {
        const QJsonObject headers = request.value(QLatin1String("headers")).toObject();
        for (auto it = headers.begin(); it != headers.end(); ++it) {
            if (it.key().compare(name, Qt::CaseInsensitive) == 0)
                return it.value().toString();
        }
        return {};
    }
    static QByteArray body(const QJsonObject &request)
    {
        return QByteArray::fromBase64(request.value(QLatin1String("bodyBase64")).toString().toLatin1());
    }

    // Turns the event loop until the condition holds or the time is up.
    static bool waitFor(const std::function<bool()> &condition, int milliseconds = 10000)
    {
        QDeadlineTimer deadline(milliseconds);
        while (!condition()) {
            if (deadline.hasExpired())
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(2);
        }
        return true;
    }

private:
    QString recordPath() const { return m_folder.filePath(QStringLiteral("record.jsonl")); }

    QTemporaryDir m_folder;
    QProcess m_process;
    int m_port = 0;
};
