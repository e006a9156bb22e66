#pragma once

#include <QDialog>

#include <functional>
#include <optional>

class AppPreferences;
class QLabel;
class QLineEdit;
class QPushButton;

// Asks for the MCP endpoint's new port: a field holding the current port, "更改" and
// "取消". "更改" moves the endpoint to a port of exactly 1024 to 65535, typed as a
// decimal number with at most a sign in front; anything else, and a port the endpoint
// cannot open (another program holds it), is refused in place (the dialog stays, the
// field selected, the reason under it) and the endpoint keeps its port and goes on
// listening.
//
// Main thread only; the preferences must outlive it.
class MCPPortDialog final : public QDialog {
    Q_OBJECT
public:
    // Moves the endpoint to the port, or says why it cannot (MCPServer::changePort).
    using Move = std::function<std::optional<QString>(qint64 port)>;

    // Without `move` the port is only stored (the endpoint follows the stored port).
    MCPPortDialog(AppPreferences &preferences, Move move = {}, QWidget *parent = nullptr);

    // The text as a port: an optional "+" or "-" and one or more ASCII digits, nothing
    // else (no spaces); none for any other text. The range is not checked here.
    static std::optional<qint64> parse(const QString &text);

    // "更改": stores the typed port and closes, or refuses it in place.
    void change();

    QLineEdit *field() const { return m_field; }
    QLabel *problem() const { return m_problem; }
    QPushButton *changeButton() const { return m_change; }
    QPushButton *cancelButton() const { return m_cancel; }

private:
    AppPreferences &m_preferences;
    Move m_move;
    QLineEdit *m_field = nullptr;
    QLabel *m_problem = nullptr;
    QPushButton *m_change = nullptr;
    QPushButton *m_cancel = nullptr;
};
