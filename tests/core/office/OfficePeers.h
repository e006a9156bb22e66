#pragma once

// Runs the real programs that check our office files: python3 with python-docx and
// openpyxl, LibreOffice, pandoc, unzip and pdftotext. Header-only so that each test
// executable that needs a peer includes it.

#include "TestEnvironment.h"
#include "QtPrinters.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

inline void PrintTo(const QJsonArray &value, std::ostream *os)
{
    *os << QJsonDocument(value).toJson(QJsonDocument::Compact).toStdString();
}
inline void PrintTo(const QJsonObject &value, std::ostream *os)
{
    *os << QJsonDocument(value).toJson(QJsonDocument::Compact).toStdString();
}

namespace OfficePeers {

struct Result {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
    bool ok() const { return exitCode == 0; }
};

inline Result run(const QString &program, const QStringList &arguments, int timeoutMs = 120000,
    const QString &workingDirectory = QString())
{
    QProcess process;
    if (!workingDirectory.isEmpty())
        process.setWorkingDirectory(workingDirectory);
    process.start(program, arguments);
    Result result;
    if (!process.waitForStarted(10000))
        return result;
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return result;
    }
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return result;
}

inline bool has(const QString &program)
{
    return !QStandardPaths::findExecutable(program).isEmpty();
}

// Debian's python3, which sees python3-docx and python3-openpyxl (the one on PATH may not).
inline const QString python = QStringLiteral("/usr/bin/python3");

inline bool pythonHas(const QString &module)
{
    return QFile::exists(python) && run(python, {QStringLiteral("-c"), QStringLiteral("import ") + module}).ok();
}

// Runs tests/data/office/<script> with the arguments; stdout is what it printed.
inline Result pythonScript(const QString &script, const QStringList &arguments)
{
    return run(python, QStringList {TestEnvironment::testData(QStringLiteral("office/") + script)} + arguments);
}

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Converts files with headless LibreOffice into `outDir`, with a profile of its own
// so that parallel runs and the user's settings never meet.
inline Result soffice(const QString &format, const QStringList &files, const QString &outDir)
{
    QTemporaryDir profile;
    return run(QStringLiteral("soffice"),
        QStringList {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile.path()).toString(),
            QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--convert-to"), format,
            QStringLiteral("--outdir"), outDir}
            + files,
        240000);
}

} // namespace OfficePeers
