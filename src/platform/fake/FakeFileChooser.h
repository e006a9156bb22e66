#pragma once

#include "platform/FileChooser.h"

#include <QList>
#include <QStringList>
#include <QTimer>

// File choosers for tests: records what was asked and answers as the test says. A
// save request is answered on the next turn of the event loop, as a real dialog
// answers later, with the answer set by answerSaves(); without one it waits until
// the test calls answerPending().
class FakeFileChooser : public FileChooser {
public:
    // Every later save request gets this answer (a path, or nothing for cancel).
    void answerSaves(std::optional<QString> path)
    {
        m_autoAnswer = true;
        m_saveAnswer = std::move(path);
    }
    // Save requests wait for answerPending().
    void holdSaves() { m_autoAnswer = false; }
    // Answers the oldest waiting save request; false when none waits.
    bool answerPending(const std::optional<QString> &path)
    {
        if (m_pending.isEmpty())
            return false;
        const SaveDone done = m_pending.takeFirst();
        done(path);
        return true;
    }
    void answerFolder(std::optional<QString> path) { m_folderAnswer = std::move(path); }
    // Every later open request gets this answer on the next turn of the event loop.
    void answerOpens(std::optional<QString> path) { m_openAnswer = std::move(path); }
    // What a save with choices answers picked, choice by choice (an empty text keeps
    // the choice's first pick); by default the first picks.
    void answerChoices(QStringList picked) { m_choiceAnswer = std::move(picked); }

    const QList<SaveRequest> &saveRequests() const { return m_saveRequests; }
    const QList<FolderRequest> &folderRequests() const { return m_folderRequests; }
    const QList<OpenRequest> &openRequests() const { return m_openRequests; }
    qsizetype pendingCount() const { return m_pending.size(); }

    void chooseSaveLocation(const SaveRequest &request, SaveDone done) override
    {
        m_saveRequests.append(request);
        if (!m_autoAnswer) {
            m_pending.append(std::move(done));
            return;
        }
        QTimer::singleShot(0, [done = std::move(done), answer = m_saveAnswer] { done(answer); });
    }
    void chooseSaveLocationWithChoices(const SaveRequest &request, SaveAnswerDone done) override
    {
        QStringList picked;
        for (qsizetype i = 0; i < request.choices.size(); ++i) {
            const QString answer = m_choiceAnswer.value(i);
            picked.append(answer.isEmpty() ? request.choices[i].selected : answer);
        }
        chooseSaveLocation(request, [done = std::move(done), picked](const std::optional<QString> &path) {
            done(path ? std::optional(SaveAnswer{*path, picked}) : std::nullopt);
        });
    }
    void chooseOpenFile(const OpenRequest &request, SaveDone done) override
    {
        m_openRequests.append(request);
        QTimer::singleShot(0, [done = std::move(done), answer = m_openAnswer] { done(answer); });
    }
    std::optional<QString> chooseFolder(const FolderRequest &request) override
    {
        m_folderRequests.append(request);
        return m_folderAnswer;
    }
    void savedTo(const QString &path) override { m_saved.append(path); }
    // The paths reported written, oldest first.
    const QStringList &saved() const { return m_saved; }

private:
    bool m_autoAnswer = true;
    std::optional<QString> m_saveAnswer;
    std::optional<QString> m_folderAnswer;
    std::optional<QString> m_openAnswer;
    QList<OpenRequest> m_openRequests;
    QStringList m_choiceAnswer;
    QList<SaveDone> m_pending;
    QList<SaveRequest> m_saveRequests;
    QList<FolderRequest> m_folderRequests;
    QStringList m_saved;
};
