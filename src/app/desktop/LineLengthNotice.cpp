#include "desktop/LineLengthNotice.h"

#include "settings/Localization.h"

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QToolTip>

namespace {

const char *const watchedProperty = "vastelLengthNotice";

} // namespace

void LineLengthNotice::install()
{
    qApp->installEventFilter(new LineLengthNotice(qApp));
}

QString LineLengthNotice::message(int limit)
{
    return Localization::format(QT_TRANSLATE_NOOP("Vastel", "文字过长：这里最多可输入 %@ 个字符，超出的部分未能输入。"),
                                qint64(limit));
}

bool LineLengthNotice::eventFilter(QObject *watched, QEvent *event)
{
    // Every field is polished once before it is first shown, whoever made it.
    if (event->type() == QEvent::Polish) {
        if (auto *field = qobject_cast<QLineEdit *>(watched); field && !field->property(watchedProperty).toBool()) {
            field->setProperty(watchedProperty, true);
            connect(field, &QLineEdit::inputRejected, field, [field] {
                // A validator's refusal, below the limit, is the field's own to explain.
                if (field->text().size() < field->maxLength())
                    return;
                QToolTip::showText(field->mapToGlobal(QPoint(0, field->height())), message(field->maxLength()), field);
            });
        }
    }
    return QObject::eventFilter(watched, event);
}
