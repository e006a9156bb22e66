#include "views/PreferenceRow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

PreferenceRow::PreferenceRow(const QString &label, QWidget *parent)
    : QWidget(parent)
{
    m_label = new QLabel(label, this);
    m_label->setFixedWidth(labelWidth);
    m_label->setWordWrap(true);
    m_label->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    m_label->setTextFormat(Qt::PlainText);

    m_content = new QVBoxLayout;
    m_content->setContentsMargins(0, 0, 0, 0);
    m_content->setSpacing(contentSpacing);
    // Controls sit at the top; an aligned column would be held to its preferred size
    // and cut wrapping notes short, so a closing stretch takes the spare height.
    m_content->addStretch(1);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    layout->addWidget(m_label, 0, Qt::AlignTop);
    layout->addLayout(m_content, 1);
}

void PreferenceRow::addContent(QWidget *widget)
{
    // Wrapping text needs the column's whole width to know its height; an aligned item
    // would get only its preferred size and be cut. A group of controls holding such
    // text says so through its layout.
    const int end = m_content->count() - 1;
    // (A widget with a layout answers for its layout, so its own policy is asked too.)
    if (widget->hasHeightForWidth() || widget->sizePolicy().hasHeightForWidth())
        m_content->insertWidget(end, widget);
    else
        m_content->insertWidget(end, widget, 0, Qt::AlignLeading);
}
