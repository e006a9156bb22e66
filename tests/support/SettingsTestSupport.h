#pragma once

// The settings window's services on a real clip store and preferences, with fakes for
// the desktop (clipboard, file chooser, login start, sync folder, secret store), an
// on-device table engine that says it can run, and a recorded relaunch.

#include "CommandTestSupport.h"
#include "FakeLocalTableEngine.h"
#include "PlatformTestSupport.h"
#include "TestEnvironment.h"

#include "historysync/ICloudSyncService.h"
#include "imagetables/LocalTableEngineLoader.h"
#include "mcpserver/MCPAgentConnections.h"
#include "mcpserver/MCPServer.h"
#include "platform/fake/FakeApplicationEntries.h"
#include "platform/fake/FakeFileChooser.h"
#include "platform/fake/FakeLoginItem.h"
#include "platform/fake/FakeSecretStore.h"
#include "platform/fake/FakeSyncFolder.h"
#include "settingswindow/SettingsServices.h"
#include "store/ImageExportTemplateStore.h"

#include <QApplication>
#include <QMessageBox>
#include <QSpontaneKeyEvent>
#include <QWheelEvent>
#include <QWindow>
#include <QPushButton>
#include <QDeadlineTimer>
#include <QTimer>

#include <memory>

struct SettingsFixture : RouterFixture {
    MCPServer mcp{store, preferences};
    MCPAgentConnections agents{preferences, mcp};
    FakeSecretStore secrets;
    FakeSyncFolder syncFolder;
    ICloudSyncService sync{preferences, syncFolder, TestEnvironment::home() + QStringLiteral("/deletions.json")};
    FakeFileChooser fileChooser;
    FakeLoginItem loginItem;
    ImageExportTemplateStore imageStyles{defaults};
    int vaultChoices = 0;
    int relaunches = 0;
    // What the next relaunch answers: none for a start that worked, else its failure.
    std::optional<QString> relaunchFailure;
    FakeLocalTableEngine localEngine;
    LocalTableEngineLoader localTables{&localEngine};
    FakeApplicationEntries applications;
    SettingsServices services{preferences, shortcuts, store, mcp, agents, secrets, sync, router, fileChooser, workspace, loginItem,
                              imageStyles, localTables, applications,
                              [this] { ++vaultChoices; },
                              [this](QString *error) {
                                  ++relaunches;
                                  if (relaunchFailure && error)
                                      *error = *relaunchFailure;
                                  return !relaunchFailure.has_value();
                              }};
};

// A turn of the mouse wheel by `notches` (positive: away from the user, up the page)
// with the pointer over `widget` at `position`, delivered as the window system delivers
// one: to its window, which hands it to the widget under the pointer (Qt may give that
// the keyboard) and on to the parents while none takes it.
inline void turnWheel(QWidget *widget, int notches, QPoint position = QPoint(-1, -1))
{
    if (position == QPoint(-1, -1))
        position = widget->rect().center();
    QWindow *window = widget->window()->windowHandle();
    const QPoint global = widget->mapToGlobal(position);
    QWheelEvent wheel(QPointF(window->mapFromGlobal(global)), QPointF(global), QPoint(), QPoint(0, 120 * notches),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    qApp->notify(window, &wheel);
}

// The visible message box whose object name is `name`, or null.
inline QMessageBox *openAlert(const QString &name)
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        auto *box = qobject_cast<QMessageBox *>(top);
        if (box && box->isVisible() && box->objectName() == name)
            return box;
    }
    return nullptr;
}

// Clicks the button reading `text` of the alert `name` once it is open (also while a
// modal alert runs its own loop); false when none came within the time.
inline void answerAlertWhenOpen(const QString &name, const QString &text, bool *answered = nullptr)
{
    auto *poll = new QTimer(qApp);
    auto started = std::make_shared<QDeadlineTimer>(5000);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, name, text, answered, started] {
        if (QMessageBox *box = openAlert(name)) {
            for (QAbstractButton *button : box->buttons()) {
                if (button->text() == text) {
                    if (answered)
                        *answered = true;
                    poll->deleteLater();
                    button->click();
                    return;
                }
            }
        }
        if (started->hasExpired())
            poll->deleteLater();
    });
    poll->start(20);
}
