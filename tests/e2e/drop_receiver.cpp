// A window that takes whatever is dropped on it and reports it: for each drop one JSON
// line in the file named by its first argument, with the offered formats in order and
// the bytes of each (Base64). The end-to-end drag test drops shelf cards on it.
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMimeData>

namespace {

class Receiver final : public QLabel {
public:
    explicit Receiver(const QString &report)
        : m_report(report)
    {
        setAcceptDrops(true);
        setAlignment(Qt::AlignCenter);
        setText(QStringLiteral("Drop here"));
        setWindowTitle(QStringLiteral("drop-receiver"));
    }

protected:
    void dragEnterEvent(QDragEnterEvent *event) override { event->acceptProposedAction(); }
    void dragMoveEvent(QDragMoveEvent *event) override { event->acceptProposedAction(); }
    void dropEvent(QDropEvent *event) override
    {
        const QMimeData *data = event->mimeData();
        QJsonArray formats;
        QJsonObject bytes;
        for (const QString &format : data->formats()) {
            formats.append(format);
            // Every image type is the same picture; one is enough.
            if (format.startsWith(QLatin1String("image/")) && format != QLatin1String("image/png"))
                continue;
            bytes.insert(format, QString::fromLatin1(data->data(format).toBase64()));
        }
        event->acceptProposedAction();
        QFile file(m_report);
        if (file.open(QIODevice::Append)) {
            file.write(QJsonDocument(QJsonObject{{QStringLiteral("formats"), formats}, {QStringLiteral("data"), bytes}})
                           .toJson(QJsonDocument::Compact));
            file.write("\n");
        }
        setText(QStringLiteral("Got %1 formats").arg(formats.size()));
    }

private:
    QString m_report;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    Receiver receiver(QString::fromLocal8Bit(argv[1]));
    receiver.setGeometry(340, 460, 600, 300);
    receiver.show();
    return app.exec();
}
