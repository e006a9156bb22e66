/*
 * Builds a small fixed-size dialog that reads a port number and applies it, staying open with a
 * reason whenever the number is refused. The constructor lays out the field, a warning line with
 * reserved height and the two buttons. The default button runs change(), which takes the field's
 * text through parse(), then the range check, then the mover or, without one, the preferences.
 * Both refusals end alike, with the reason shown and the text selected for retyping; accept() is
 * reached only when nothing objected.
 */
#include "aisettings/MCPPortDialog.h"

#include "desktop/FixedSizeWindow.h"
#include "settings/Localization.h"
#include "store/AppPreferences.h"
#include "views/PreferenceNote.h"
#include "views/SettingsPageParts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Only marked for translation here; the lookup happens at each use through Localization.
const char *const outOfRange = QT_TRANSLATE_NOOP("Vastel", "端口须为 1024 到 65535 之间的整数。");
const char *const unchanged = QT_TRANSLATE_NOOP("Vastel", "端口未更改，仍为 %@。");
} // namespace

MCPPortDialog::MCPPortDialog(AppPreferences &preferences, Move move, QWidget *parent)
    : QDialog(parent, FixedSizeWindow::flags(Qt::Dialog))
    , m_preferences(preferences)
    , m_move(std::move(move))
{
    setObjectName(QStringLiteral("mcpPortDialog"));
    setWindowTitle(Localization::text("更改 MCP 端口"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 16);
    layout->setSpacing(10);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    auto *message = new QLabel(Localization::text("更改 MCP 端口"), this);
    QFont headline = message->font();
    headline.setPixelSize(13);
    headline.setWeight(QFont::DemiBold);
    message->setFont(headline);
    layout->addWidget(message);
    auto *informative = new PreferenceNote(Localization::text("更改后，已连接的工具需要断开并重新连接。"), this);
    informative->setFixedWidth(300);
    layout->addWidget(informative);

    m_field = new QLineEdit(QString::number(m_preferences.mcpPort()), this);
    m_field->setObjectName(QStringLiteral("mcpPortField"));
    m_field->setAccessibleName(Localization::text("端口"));
    m_field->setFixedSize(160, 24);
    m_field->selectAll();
    layout->addWidget(m_field);
    m_problem = SettingsPageParts::warningLine(PreferenceNote::calloutPixelSize, this);
    m_problem->setObjectName(QStringLiteral("mcpPortProblem"));
    m_problem->setFixedWidth(300);
    // The line keeps its room while empty: the dialog has one size, and a refusal that
    // came or went would move the buttons from under the pointer.
    QSizePolicy keep = m_problem->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    m_problem->setSizePolicy(keep);
    // Room for the longer of its messages: a port another program holds.
    const QString longest = Localization::substitute(Localization::text("无法监听端口 %@：%@"),
                                                     {QStringLiteral("65535"), Localization::text("这个端口已被其他程序占用")})
            + QLatin1Char('\n') + Localization::format(unchanged, 65535);
    // Both texts are measured wrapped at the label's 300 pixels and the taller one wins. The
    // rectangle's zero height does not limit the result, since the bounding box may grow past it.
    int room = 0;
    for (const QString &text : {Localization::text(outOfRange), longest})
        room = qMax(room, m_problem->fontMetrics().boundingRect(QRect(0, 0, 300, 0), Qt::TextWordWrap, text).height());
    m_problem->setMinimumHeight(room);
    layout->addWidget(m_problem);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancel = new QPushButton(Localization::text("取消"), this);
    m_cancel->setObjectName(QStringLiteral("mcpPortCancel"));
    m_cancel->setAutoDefault(false);
    buttons->addWidget(m_cancel);
    m_change = new QPushButton(Localization::text("更改"), this);
    m_change->setObjectName(QStringLiteral("mcpPortChange"));
    m_change->setDefault(true);
    buttons->addWidget(m_change);
    layout->addLayout(buttons);

    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_change, &QPushButton::clicked, this, &MCPPortDialog::change);
    // A new attempt clears the last refusal.
    connect(m_field, &QLineEdit::textEdited, this, [this] { SettingsPageParts::showWarning(m_problem, QString()); });
}

std::optional<qint64> MCPPortDialog::parse(const QString &text)
{
    qsizetype start = 0;
    if (!text.isEmpty() && (text.front() == u'+' || text.front() == u'-'))
        start = 1;
    // Empty text and a lone sign have no digits left. The cap of 12 digits keeps the value below
    // 10^12, so the sum below cannot overflow a qint64; leading zeros count towards the 12.
    if (start >= text.size() || text.size() - start > 12)
        return std::nullopt;
    qint64 value = 0;
    for (qsizetype i = start; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // Compared with the ASCII digits because QChar::isDigit() would also accept digits of
        // other scripts. A second sign, as in "+-5", fails here too.
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    // The text is not empty at this point, so front() is valid. "-8080" yields -8080, which is
    // left for change() to refuse by range.
    return text.front() == u'-' ? -value : value;
}

void MCPPortDialog::change()
{
    const std::optional<qint64> port = parse(m_field->text());
    if (!port || !AppPreferences::isValidMcpPort(*port)) {
        SettingsPageParts::showWarning(m_problem, Localization::text(outOfRange));
        m_field->setFocus();
        m_field->selectAll();
        return;
    }
    // Read before the attempt, so that the refusal names the port that was in force when the
    // button was pressed.
    const qint64 kept = m_preferences.mcpPort();
    // Either path returns a reason on refusal and nothing on success, so a value here means
    // failure.
    if (const std::optional<QString> refused = m_move ? m_move(*port) : m_preferences.setMcpPort(*port)) {
        SettingsPageParts::showWarning(
            m_problem, *refused + QLatin1Char('\n') + Localization::format(unchanged, kept));
        m_field->setFocus();
        m_field->selectAll();
        return;
    }
    accept();
}
