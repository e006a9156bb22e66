/*
 * Lays out a heading, the symbol and bold title of the given settings page, above a single note.
 * Both parts of the heading are looked up from the page value, so one class can stand in for
 * different pages. Everything is made in the constructor and nothing is updated later.
 */
#include "settings/UnavailableSettingsPage.h"

#include "settings/Localization.h"
#include "settings/SettingsParts.h"
#include "views/PreferenceNote.h"
#include "views/SymbolIcon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

UnavailableSettingsPage::UnavailableSettingsPage(SettingsPage page, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("unavailablePage"));
    QVBoxLayout *column = SettingsParts::pageColumn(this);
    // Replaces the 24 pixels set by pageColumn(), which would pull the note away from its heading.
    column->setSpacing(8);

    auto *heading = new QWidget(this);
    auto *headingLayout = new QHBoxLayout(heading);
    headingLayout->setContentsMargins(0, 0, 0, 0);
    headingLayout->setSpacing(8);
    auto *symbol = new QLabel(heading);
    symbol->setPixmap(SymbolIcon::icon(SettingsPages::symbol(page)).pixmap(QSize(20, 20), devicePixelRatioF()));
    headingLayout->addWidget(symbol);
    auto *title = new QLabel(SettingsPages::title(page), heading);
    title->setObjectName(QStringLiteral("unavailableTitle"));
    title->setTextFormat(Qt::PlainText);
    QFont font = title->font();
    font.setPixelSize(17);
    font.setBold(true);
    title->setFont(font);
    headingLayout->addWidget(title);
    // Takes up the spare width, so that symbol and title stay together at the leading edge.
    headingLayout->addStretch(1);
    column->addWidget(heading);

    auto *line = new PreferenceNote(Localization::text("此页将在后续版本中提供。"), this);
    line->setObjectName(QStringLiteral("unavailableNote"));
    column->addWidget(line);
}
