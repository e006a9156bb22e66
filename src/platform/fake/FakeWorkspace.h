/*
 * Records requests in lists and answers at once, without a desktop. Activating an application also
 * makes it the frontmost one, so a later frontmostApplication() returns it until the test sets
 * another.
 */
#pragma once

#include "platform/Workspace.h"

#include <QFileInfo>
#include <QList>
#include <QStringList>

// A desktop for tests: the test sets the frontmost application and sees what the
// program activated and opened.
class FakeWorkspace : public Workspace {
public:
    void setFrontmost(std::optional<RunningApplication> application) { m_frontmost = std::move(application); }
    const QList<RunningApplication> &activated() const { return m_activated; }
    const QList<QUrl> &opened() const { return m_opened; }
    const QStringList &revealed() const { return m_revealed; }
    int frontmostQueries() const { return m_queries; }

    std::optional<RunningApplication> frontmostApplication() override
    {
        ++m_queries;
        return m_frontmost;
    }
    bool activate(const RunningApplication &application) override
    {
        m_activated.append(application);
        m_frontmost = application;
        return true;
    }
    bool openURL(const QUrl &url) override
    {
        m_opened.append(url);
        return true;
    }

    bool revealFile(const QString &path) override
    {
        // Only paths that exist are recorded, so a test needs a real file on disk to see a reveal
        // succeed; activate() and openURL() accept whatever they are given.
        if (!QFileInfo::exists(path))
            return false;
        m_revealed.append(path);
        return true;
    }

private:
    QStringList m_revealed;
    std::optional<RunningApplication> m_frontmost;
    QList<RunningApplication> m_activated;
    QList<QUrl> m_opened;
    int m_queries = 0;
};
