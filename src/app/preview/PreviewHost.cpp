#include "preview/PreviewHost.h"

#include "platform/WindowEmbedding.h"
#include "preview/MarkdownPreview.h"
#include "preview/PreviewEngine.h"
#include "preview/PreviewEngineModule.h"
#include "preview/PreviewHostChannel.h"
#include "preview/PreviewHostMessage.h"
#include "settings/Localization.h"
#include "settings/UserDefaults.h"

#include <QApplication>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QPageLayout>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>
#include <QWindow>
#include <QtGui/private/qhighdpiscaling_p.h>
#include <qpa/qwindowsysteminterface.h>

#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>

Q_DECLARE_LOGGING_CATEGORY(lcPreview)

using Kind = PreviewHostMessage::Kind;

namespace {

// Where the program's end of the socket pair arrives.
constexpr int hostDescriptor = 3;
// Where a surface waits until the program has taken it into its window: off every
// screen, so that it never shows on its own.
constexpr QPoint offScreen(-30000, -30000);

} // namespace

int PreviewHost::run(int &argc, char **argv, WindowEmbedding &embedding)
{
    struct stat status {};
    if (::fstat(hostDescriptor, &status) != 0 || !S_ISSOCK(status.st_mode)) {
        std::fprintf(stderr, "vastel: --preview-host is started by Vastel itself, not by hand\n");
        return 2;
    }
    // The engine's own processes must not hold the connection open.
    ::fcntl(hostDescriptor, F_SETFD, FD_CLOEXEC);
    // Windows drawn through OpenGL from the start: the engine's first picture would
    // otherwise make Qt destroy the window the program embeds and make another.
    qputenv("QT_WIDGETS_RHI", "1");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vastel"));
    QApplication::setOrganizationName(QStringLiteral("Vastel"));
    QApplication::setQuitOnLastWindowClosed(false);
    // The context menu's entries in the program's language.
    Localization::installPreferredLanguage(UserDefaults::standard());
    PreviewHostChannel channel(hostDescriptor);
    if (!channel.isOpen()) {
        std::fprintf(stderr, "vastel: the preview host has no connection to the program\n");
        return 2;
    }
    QObject::connect(&channel, &PreviewHostChannel::closed, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    PreviewHost host(channel, PreviewEngineModule::load(), embedding);
    return app.exec();
}

PreviewHost::PreviewHost(PreviewHostChannel &channel, PreviewEngine *engine, WindowEmbedding &embedding, QObject *parent)
    : QObject(parent)
    , m_channel(channel)
    , m_engine(engine)
    , m_embedding(embedding)
{
    connect(&m_channel, &PreviewHostChannel::received, this, &PreviewHost::receive);
}

PreviewHost::~PreviewHost()
{
    // The engine's pages go before the application.
    for (PreviewSurface *surface : std::as_const(m_surfaces))
        delete surface;
}

void PreviewHost::send(const PreviewHostMessage &message)
{
    m_channel.send(message);
}

void PreviewHost::receive(const PreviewHostMessage &message)
{
    const quint32 id = message.surface;
    if (message.kind == Kind::appearance) {
        const QString style = message.fields[0].toString();
        if (!style.isEmpty() && QApplication::style()->name() != style) {
            if (QStyle *made = QStyleFactory::create(style))
                QApplication::setStyle(made);
        }
        QApplication::setPalette(message.fields[1].value<QPalette>());
        return;
    }
    if (message.kind == Kind::create) {
        if (!m_surfaces.contains(id))
            create(id, message.fields[0].toSize());
        return;
    }
    PreviewSurface *surface = m_surfaces.value(id);
    if (!surface) {
        // Without the engine every page fails and every print comes back empty.
        if (message.kind == Kind::showPage || message.kind == Kind::showFile)
            send({Kind::loadFinished, id, {false}});
        else if (message.kind == Kind::print)
            send({Kind::printed, id, {message.fields[0], QByteArray()}});
        return;
    }
    switch (message.kind) {
    case Kind::background:
        surface->setBackground(message.fields[0].value<QColor>());
        break;
    case Kind::showPage:
        surface->showPage(message.fields[0].toString());
        break;
    case Kind::showFile:
        surface->showFile(message.fields[0].toUrl());
        break;
    case Kind::print:
        print(id, message);
        break;
    case Kind::edit:
        if (message.fields[0].toInt() == int(PreviewHostMessage::Edit::copy))
            surface->copySelection();
        else if (message.fields[0].toInt() == int(PreviewHostMessage::Edit::selectAll))
            surface->selectAll();
        break;
    case Kind::key:
        key(surface, message);
        break;
    case Kind::focus:
        focus(surface, message.fields[0].toBool());
        break;
    case Kind::destroy:
        m_surfaces.remove(id);
        m_windows.remove(surface->widget()->windowHandle());
        delete surface;
        break;
    default:
        break;
    }
}

void PreviewHost::create(quint32 id, const QSize &size)
{
    if (!m_engine) {
        send({Kind::created, id, {quint64(0)}});
        return;
    }
    PreviewSurface::Events events;
    events.linkActivated = [this, id](const QUrl &url) { send({Kind::linkActivated, id, {url}}); };
    events.loadFinished = [this, id](bool ok) { send({Kind::loadFinished, id, {ok}}); };
    events.renderProcessEnded = [this, id] { send({Kind::renderProcessEnded, id, {}}); };
    events.isAllowedRequest = &MarkdownPreview::isAllowedRequest;
    PreviewSurface *surface = m_engine->createSurface(nullptr, std::move(events));
    QWidget *window = surface->widget();
    // Never managed by the window manager nor given the keyboard: it lives inside the
    // program's window.
    window->setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::BypassWindowManagerHint
                           | Qt::WindowDoesNotAcceptFocus);
    window->setAttribute(Qt::WA_ShowWithoutActivating);
    window->setWindowTitle(QStringLiteral("vastel-preview-surface"));
    window->setGeometry(QRect(offScreen, size.expandedTo(QSize(1, 1))));
    const WId native = window->winId();
    // Keys pressed over the window then go on to the program's window around it: the
    // program gives the page the keys meant for it, and keeps its own.
    m_embedding.passKeysToParent(native);
    window->show();
    window->windowHandle()->installEventFilter(this);
    m_surfaces.insert(id, surface);
    m_windows.insert(window->windowHandle(), id);
    send({Kind::created, id, {quint64(native)}});
}

void PreviewHost::print(quint32 id, const PreviewHostMessage &message)
{
    const quint32 request = message.fields[0].toUInt();
    const QPageSize size(message.fields[1].toSizeF(), QPageSize::Unit(message.fields[2].toInt()));
    const QMarginsF margins(message.fields[4].toDouble(), message.fields[5].toDouble(), message.fields[6].toDouble(),
                            message.fields[7].toDouble());
    const QPageLayout layout(size, QPageLayout::Orientation(message.fields[3].toInt()), margins,
                             QPageLayout::Unit(message.fields[8].toInt()));
    if (!size.isValid() || !layout.isValid()) {
        send({Kind::printed, id, {request, QByteArray()}});
        return;
    }
    m_surfaces.value(id)->printToPdf(layout, [this, id, request](const QByteArray &pdf) {
        send({Kind::printed, id, {request, pdf}});
    });
}

void PreviewHost::key(PreviewSurface *surface, const PreviewHostMessage &message)
{
    const auto type = QEvent::Type(message.fields[0].toInt());
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease)
        return;
    QKeyEvent event(type, message.fields[1].toInt(), Qt::KeyboardModifiers(message.fields[2].toInt()),
                    message.fields[6].toUInt(), message.fields[7].toUInt(), message.fields[8].toUInt(),
                    message.fields[3].toString(), message.fields[4].toBool(), quint16(message.fields[5].toInt()));
    QCoreApplication::sendEvent(surface->inputWidget(), &event);
}

void PreviewHost::focus(PreviewSurface *surface, bool focused)
{
    QWindow *window = surface->widget()->windowHandle();
    // The page draws its selection and caret as a page with the keyboard does: its window
    // is taken as the active one here, while the X keyboard focus stays with the program.
    if (focused) {
        QWindowSystemInterface::handleWindowActivated(window, Qt::ActiveWindowFocusReason);
        QWindowSystemInterface::flushWindowSystemEvents();
        surface->inputWidget()->setFocus(Qt::OtherFocusReason);
    } else if (QGuiApplication::focusWindow() == window) {
        QWindowSystemInterface::handleWindowActivated(nullptr, Qt::ActiveWindowFocusReason);
    }
}

bool PreviewHost::eventFilter(QObject *watched, QEvent *event)
{
    const auto found = m_windows.constFind(watched);
    if (found == m_windows.constEnd())
        return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::Enter || event->type() == QEvent::MouseButtonPress) {
        // The program moves the window with its own; this process hears nothing of it.
        // Where the pointer is on the screen and in the window tells where the window is,
        // for the menus and tooltips placed by it.
        auto *window = static_cast<QWindow *>(watched);
        const auto *pointer = static_cast<const QSinglePointEvent *>(event);
        const QPoint origin = (pointer->globalPosition() - pointer->position()).toPoint();
        if (origin != window->geometry().topLeft()) {
            QWindowSystemInterface::handleGeometryChange(
                window, QHighDpi::toNativePixels(QRect(origin, window->geometry().size()), window));
        }
        if (event->type() == QEvent::MouseButtonPress)
            send({Kind::pressed, *found, {}});
    }
    return QObject::eventFilter(watched, event);
}
