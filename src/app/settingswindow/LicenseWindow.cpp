/*
 * Builds one long text from the entries of a folder and shows it in a read-only window. show makes
 * the window on the first call, fills it through licenseText, and on later calls only brings the
 * same window forward. The single pointer behind storage is shared by show and window, and turns
 * null by itself if the widget is deleted, so the next show builds a new one.
 */
#include "settingswindow/LicenseWindow.h"

#include "desktop/WindowCloseKeys.h"
#include "desktop/WindowPresenter.h"
#include "settings/Localization.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QStringDecoder>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>

namespace {
// Licence files are a few hundred kilobytes at most; anything far larger is not one.
constexpr qint64 maximumFileSize = 8 * 1024 * 1024;

// Works for the Qt resource the licences ship in as well as for real files.
QString readText(const QString &path)
{
    QFile file(path);
    // isFile turns folders away before anything is opened. Each refusal gives the empty text,
    // which licenseText prints as an empty body under the name.
    if (!QFileInfo(path).isFile() || file.size() > maximumFileSize || !file.open(QIODevice::ReadOnly))
        return {};
    QStringDecoder decoder(QStringDecoder::Utf8);
    // decode gives a lazy result; storing it as a QString runs the conversion, so hasError has to
    // be asked afterwards.
    QString text = decoder.decode(file.read(maximumFileSize));
    return decoder.hasError() ? QString() : text;
}
} // namespace

QPointer<QWidget> &LicenseWindow::storage()
{
    static QPointer<QWidget> window;
    return window;
}

QWidget *LicenseWindow::window()
{
    return storage();
}

QString LicenseWindow::licenseText(const QString &folderPath)
{
    const QDir folder(folderPath);
    if (!folder.exists())
        return {};
    // Hidden and System keep in entries a plain listing would leave out, so each still shows at
    // least its name.
    QStringList names = folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                         QDir::NoSort);
    std::sort(names.begin(), names.end()); // code-point order, not the locale's
    const QString separator = QStringLiteral("\n\n") + QString(24, QChar(0x2500)) + QStringLiteral("\n\n");
    QStringList blocks;
    for (const QString &name : std::as_const(names))
        blocks.append(name + QStringLiteral("\n\n") + readText(folder.filePath(name)));
    return blocks.join(separator);
}

void LicenseWindow::show()
{
    QPointer<QWidget> &window = storage();
    if (!window) {
        window = new QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                                          | Qt::WindowMinMaxButtonsHint);
        // Takes this window out of Qt's count of open windows, so closing it last does not end the
        // program.
        window->setAttribute(Qt::WA_QuitOnClose, false);
        window->setObjectName(QStringLiteral("licenseWindow"));
        window->setWindowTitle(Localization::text("开源许可"));
        window->resize(700, 550);

        auto *text = new QPlainTextEdit(window);
        text->setObjectName(QStringLiteral("licenseText"));
        text->setReadOnly(true);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        font.setPixelSize(11);
        text->setFont(font);
        text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        text->setFrameShape(QFrame::NoFrame);
        text->document()->setDocumentMargin(20);
        text->setPlainText(licenseText(QString::fromLatin1(folder)));

        auto *layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(text);
        WindowCloseKeys::install(window, WindowCloseKeys::ctrlWAndEscape);

        WindowPresenter::centre(window);
    }
    // show alone does not lift a window that is already open behind others.
    window->show();
    window->raise();
    window->activateWindow();
}
