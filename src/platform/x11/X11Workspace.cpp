/*
 * Finds the application behind the active window, asks the window manager to activate a window,
 * and opens links and files. Window queries go through connection(), which connects on first use
 * and replaces a connection found broken. frontmostApplication collects hints from window
 * properties, matches them against the desktop entries and returns a RunningApplication, whose
 * window activate takes later. revealFile passes openURL on as a callback, so folders opened
 * through it meet the same scheme check.
 */
#include "platform/x11/X11Workspace.h"

#include "platform/freedesktop/FileManagerReveal.h"
#include "platform/x11/XcbConnection.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSysInfo>

#include <cstdlib>

Q_LOGGING_CATEGORY(lcWorkspace, "app.vastel.clipboard.workspace")

namespace {

QString latin1Or8(const QByteArray &bytes)
{
    return QString::fromUtf8(bytes);
}

// The file name of the program a local process runs, when we may see it.
QString programOfProcess(qint64 pid)
{
    if (pid <= 0)
        return {};
    const QString exe = QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
    if (!exe.isEmpty())
        return QFileInfo(exe).fileName();
    // The exe link of another user's process usually cannot be read, while comm can. It comes
    // second because the kernel cuts it to 15 characters.
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    if (comm.open(QIODevice::ReadOnly))
        return QString::fromUtf8(comm.read(64)).trimmed();
    return {};
}

} // namespace

X11Workspace::X11Workspace(QStringList applicationFolders)
    : m_entries(std::move(applicationFolders))
{
}

X11Workspace::~X11Workspace() = default;

XcbConnection *X11Workspace::connection()
{
    // The pointer handed out earlier dies with the reset, so callers fetch it anew for each
    // operation and do not keep it.
    if (m_x && m_x->isBroken())
        m_x.reset();
    if (!m_x)
        m_x = XcbConnection::open();
    return m_x.get();
}

std::optional<RunningApplication> X11Workspace::frontmostApplication()
{
    XcbConnection *x = connection();
    if (!x)
        return std::nullopt;
    const QList<quint32> active = x->cardinals(x->root(), x->atom("_NET_ACTIVE_WINDOW"));
    if (active.isEmpty() || active.first() == XCB_WINDOW_NONE)
        return std::nullopt;
    const xcb_window_t window = active.first();

    // Dialogs and helper windows may carry no class of their own; their group leader does.
    QList<QByteArray> wmClass;
    // Without a leader value(0) gives 0, which is XCB_WINDOW_NONE; property() then returns nothing
    // and both class names stay empty.
    for (xcb_window_t candidate : {window, xcb_window_t(x->cardinals(window, x->atom("WM_CLIENT_LEADER")).value(0))}) {
        if (const auto p = x->property(candidate, XCB_ATOM_WM_CLASS, 1024)) {
            // The property holds the instance and then the class, each ended by a zero byte:
            // "xterm\0XTerm\0" splits into "xterm", "XTerm" and an empty rest.
            wmClass = p->value.split('\0');
            break;
        }
    }
    const QString instance = latin1Or8(wmClass.value(0));
    const QString windowClass = latin1Or8(wmClass.value(1));

    qint64 pid = x->cardinals(window, x->atom("_NET_WM_PID")).value(0);
    // A process id means something only for a client on this machine.
    if (const auto machine = x->property(window, XCB_ATOM_WM_CLIENT_MACHINE, 1024)) {
        const QString host = QString::fromUtf8(machine->value).section(u'\0', 0, 0);
        // With pid 0 programOfProcess returns an empty name, so the match rests on the hinted id
        // and the class names. A window that names no machine keeps its pid.
        if (!host.isEmpty() && host != QSysInfo::machineHostName())
            pid = 0;
    }
    QString hintedId;
    for (const char *name : {"_GTK_APPLICATION_ID", "_KDE_NET_WM_DESKTOP_FILE"}) {
        if (const auto p = x->property(window, x->atom(name), 1024)) {
            hintedId = QString::fromUtf8(p->value).section(u'\0', 0, 0);
            // A property that is present but empty does not end the search; the next name is still
            // tried.
            if (!hintedId.isEmpty())
                break;
        }
    }

    RunningApplication application;
    application.window = window;
    application.pid = pid;
    const std::optional<DesktopEntries::Entry> entry
        = m_entries.match(hintedId, instance, windowClass, programOfProcess(pid));
    // Stands in when no entry matches: a class of "XTerm" gives the id "xterm" and the name
    // "XTerm". The instance is used when the class is empty.
    const QString fallback = !windowClass.isEmpty() ? windowClass : instance;
    application.id = entry ? entry->id : fallback.toLower();
    application.name = entry && !entry->name.isEmpty() ? entry->name : fallback;
    return application;
}

bool X11Workspace::activate(const RunningApplication &application)
{
    XcbConnection *x = connection();
    if (!x || application.window == 0)
        return false;
    xcb_connection_t *c = x->handle();
    // The request further down goes to the root window and would be sent just the same for a
    // window that no longer exists, so a round trip checks that first.
    xcb_get_window_attributes_reply_t *attributes
        = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, application.window), nullptr);
    if (!attributes)
        return false; // the window is gone
    std::free(attributes);

    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = application.window;
    event.type = x->atom("_NET_ACTIVE_WINDOW");
    event.data.data32[0] = 2; // on behalf of the user, as a pager or task bar would ask
    event.data.data32[1] = XCB_CURRENT_TIME;
    event.data.data32[2] = 0;
    xcb_send_event(c, 0, x->root(), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&event));
    xcb_flush(c);
    // True means that the request was sent over a working connection, not that the window manager
    // has followed it.
    return !x->isBroken();
}

bool X11Workspace::revealFile(const QString &path)
{
    FileManagerReveal reveal([this](const QUrl &folder) { return openURL(folder); });
    return reveal.reveal(path);
}

bool X11Workspace::openURL(const QUrl &url)
{
    // Only what the program itself opens: web and mail links and local files.
    const QString scheme = url.scheme().toLower();
    // A URL without a scheme is refused too, so a local path has to come as a file URL.
    if (scheme != QStringLiteral("http") && scheme != QStringLiteral("https") && scheme != QStringLiteral("mailto")
        && scheme != QStringLiteral("file")) {
        qCWarning(lcWorkspace) << "refusing to open a link of scheme" << scheme;
        return false;
    }
    return QDesktopServices::openUrl(url);
}
