/*
 * Builds the general settings as a column of rows and carries each choice to the preferences or to
 * a service. Simple controls write directly. The history limit and the retention period can delete
 * clips, so their choose functions first count what would go, write at once if that is nothing,
 * and otherwise ask, then write or put the control back. The show functions go the other way, from
 * the preferences to the controls, with signals blocked so that a refresh is not taken for a
 * choice. The Obsidian group is rebuilt whole when its vault changes.
 */
#include "settingswindow/GeneralSettingsPage.h"

#include "appearance/SystemColor.h"
#include "clips/HistoryRetention.h"
#include "commands/CommandRouter.h"
#include "platform/LoginItem.h"
#include "settings/Localization.h"
#include "settingswindow/SettingsServices.h"
#include "settingswindow/SettlingPicker.h"
#include "settingswindow/SettlingSlider.h"
#include "store/AppPreferences.h"
#include "store/ClipboardStore.h"
#include "support/PathText.h"
#include "views/DeletionQuestion.h"
#include "views/MenuAction.h"
#include "views/PreferenceBinding.h"
#include "views/PreferenceNote.h"
#include "views/PreferenceRow.h"
#include "views/SettingsPageParts.h"
#include "views/ThemePicker.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {
// The highest slider position, not the number of stops: positions 0 to 4 make five stops, one for
// each entry of sliderCases(). It has to stay one less than the length of that list, which is
// indexed with it.
constexpr int retentionSteps = 4;

// Returns a new widget and hands its column back through `layout`, which must not be null. The
// widget owns the layout, so the caller's pointer is good only as long as the widget lives.
QWidget *group(QWidget *parent, QVBoxLayout **layout)
{
    auto *widget = new QWidget(parent);
    *layout = new QVBoxLayout(widget);
    (*layout)->setContentsMargins(0, 0, 0, 0);
    (*layout)->setSpacing(8);
    return widget;
}

// A text before a 160-pixel field, on one line.
QWidget *labelledField(const QString &text, QLineEdit *field, QWidget *parent)
{
    auto *line = new QWidget(parent);
    auto *layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto *label = new QLabel(text, line);
    label->setTextFormat(Qt::PlainText);
    layout->addWidget(label);
    // The field may come with another parent, as the Obsidian folder field does; from here on the
    // line owns it and deletes it along with itself.
    field->setParent(line);
    field->setFixedWidth(160);
    layout->addWidget(field);
    layout->addStretch(1);
    return line;
}

// The index in this list is the slider position, so the order is part of the meaning. `forever`
// has to stay last, because retentionPosition() answers with the last position for a count it does
// not know.
QList<HistoryRetention> sliderCases()
{
    return {HistoryRetention::day, HistoryRetention::week, HistoryRetention::month, HistoryRetention::year,
            HistoryRetention::forever};
}
} // namespace

const QList<qint64> &GeneralSettingsPage::historyLimits()
{
    // Built on the first call and kept, so the returned reference stays valid. The order must be
    // ascending: showHistoryLimit() sorts only when it adds a value of its own.
    static const QList<qint64> limits = {50, 100, 200};
    return limits;
}

int GeneralSettingsPage::retentionPosition(qint64 count)
{
    const QList<HistoryRetention> cases = sliderCases();
    // Compares the first four periods only. The days of a month give position 2; a count that
    // matches none of the four, be it that of `forever` or an odd number in the preferences, ends
    // at position 4.
    for (int i = 0; i < retentionSteps; ++i) {
        if (days(cases[i]) == count)
            return i;
    }
    return retentionSteps;
}

std::optional<qint64> GeneralSettingsPage::retentionDays(double position)
{
    // A NaN would slip through the range test below, since comparisons with it are false, and
    // converting it to int is undefined.
    if (!std::isfinite(position))
        return std::nullopt;
    const double rounded = std::round(position); // halves away from zero
    // The test is made after rounding: 4.4 becomes 4 and is accepted, 4.5 becomes 5 and is
    // refused, and -0.4 becomes zero and gives the first period.
    if (rounded < 0 || rounded > retentionSteps)
        return std::nullopt;
    return days(sliderCases()[int(rounded)]);
}

GeneralSettingsPage::GeneralSettingsPage(SettingsServices &services, QWidget *parent)
    : QWidget(parent)
    , m_services(services)
{
    using namespace PreferenceBinding;
    AppPreferences &preferences = services.preferences;
    QVBoxLayout *column = SettingsPageParts::pageColumn(this, Qt::AlignTop);

    // 1. The theme.
    auto *theme = new PreferenceRow(Localization::text("主题"), this);
    auto *themes = new ThemePicker(preferences.theme(), theme);
    themes->setObjectName(QStringLiteral("themePicker"));
    // This connection and the next each name the object their lambda touches as the receiver, so
    // neither can run after that object is gone.
    connect(themes, &ThemePicker::chosen, &preferences, [&preferences](AppTheme chosen) { preferences.setTheme(chosen); });
    connect(&preferences, &AppPreferences::themeChanged, themes, [themes](AppTheme value) { themes->setSelection(value); });
    theme->addContent(themes);
    column->addWidget(theme);

    // 2. The interface language; a change offers to relaunch. The store has already
    // kept the choice for the next start, so "稍后" loses nothing.
    auto *language = new PreferenceRow(Localization::text("语言"), this);
    // The names of the two languages are not passed through Localization: each is shown in its own
    // language whatever the interface speaks, so a user can find the way back from a language they
    // cannot read.
    QComboBox *languages = picker<AppLanguage>(
        preferences,
        {{Localization::text("跟随系统"), AppLanguage::system},
         {QStringLiteral("简体中文"), AppLanguage::chinese},
         {QStringLiteral("English"), AppLanguage::english}},
        &AppPreferences::language, &AppPreferences::setLanguage, &AppPreferences::languageChanged, language);
    languages->setObjectName(QStringLiteral("languagePicker"));
    languages->setAccessibleName(Localization::text("语言"));
    languages->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // Listens to the preference and not to the picker, so a language changed by other means leads
    // to the question too.
    connect(&preferences, &AppPreferences::languageChanged, this, [this] {
        // After the pop-up has closed.
        QTimer::singleShot(0, this, &GeneralSettingsPage::promptRestart);
    });
    language->addContent(languages);
    column->addWidget(language);

    // 3. Starting at login.
    auto *application = new PreferenceRow(Localization::text("应用程序"), this);
    m_login = new QCheckBox(Localization::text("登录时启动Vastel"), application);
    m_login->setObjectName(QStringLiteral("loginToggle"));
    // Set before the connection below, so that showing the present state does not run
    // updateLogin() and write the login item again.
    m_login->setChecked(services.loginItem.isEnabled());
    connect(m_login, &QCheckBox::toggled, this, &GeneralSettingsPage::updateLogin);
    application->addContent(m_login);
    m_loginError = SettingsPageParts::warningNote(QString(), application);
    m_loginError->setObjectName(QStringLiteral("loginError"));
    // Stays hidden until updateLogin() has an error to show.
    m_loginError->hide();
    application->addContent(m_loginError);
    column->addWidget(application);

    // 4. Watching the clipboard.
    auto *clipboard = new PreferenceRow(Localization::text("剪贴板"), this);
    auto *recording = new QCheckBox(Localization::text("启动剪贴板监控"), clipboard);
    recording->setObjectName(QStringLiteral("recordingToggle"));
    bindToggle(recording, preferences, &AppPreferences::recording, &AppPreferences::setRecording,
               &AppPreferences::recordingChanged);
    clipboard->addContent(recording);
    auto *recordingNote =
        new PreferenceNote(Localization::text("关闭后停止检查新复制内容；已有记录和快捷键转换不受影响。"), clipboard);
    recordingNote->setObjectName(QStringLiteral("recordingNote"));
    clipboard->addContent(recordingNote);
    column->addWidget(clipboard);

    // 5. Obsidian.
    auto *obsidian = new PreferenceRow(QStringLiteral("Obsidian"), this);
    obsidian->addContent(obsidianGroup());
    column->addWidget(obsidian);

    // 7. What a click on a card does.
    auto *click = new PreferenceRow(Localization::text("单击操作"), this);
    QList<QPair<QString, CardClickAction>> actions;
    // The entries come from the enumeration, so an action added there appears here without a
    // change to this page.
    for (CardClickAction action : allCases<CardClickAction>())
        actions.append({title(action), action});
    QComboBox *clickActions = picker<CardClickAction>(preferences, actions, &AppPreferences::cardClickAction,
                                                      &AppPreferences::setCardClickAction,
                                                      &AppPreferences::cardClickActionChanged, click);
    clickActions->setObjectName(QStringLiteral("clickActionPicker"));
    clickActions->setAccessibleName(Localization::text("单击操作"));
    clickActions->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    click->addContent(clickActions);
    column->addWidget(click);

    // 8. The count limit of unpinned clips.
    auto *limit = new PreferenceRow(Localization::text("历史数量"), this);
    // Each limit stepped past on the way would remove the clips beyond it.
    m_historyLimit = new SettlingPicker(limit);
    showHistoryLimit();
    // The limit is read from the item's data because its index can shift. With a stored limit of
    // 75 the entries are 50, 75, 100 and 200, and index 2 means 100, whereas in historyLimits() it
    // would mean 200.
    connect(m_historyLimit, &SettlingPicker::settled, this,
            [this](int index) { chooseHistoryLimit(m_historyLimit->itemData(index).toLongLong()); });
    connect(&preferences, &AppPreferences::historyLimitChanged, this, &GeneralSettingsPage::showHistoryLimit);
    m_historyLimit->setObjectName(QStringLiteral("historyLimitPicker"));
    m_historyLimit->setAccessibleName(Localization::text("未固定记录上限"));
    m_historyLimit->setFixedWidth(150);
    limit->addContent(m_historyLimit);
    limit->addContent(
        new PreferenceNote(Localization::text("固定的内容保留，普通记录达到上限后会移除最早的内容。"), limit));
    column->addWidget(limit);

    // 9. The retention period and deleting the history.
    auto *retention = new PreferenceRow(Localization::text("保留历史"), this);
    retention->addContent(retentionGroup());
    column->addWidget(retention);
}

QWidget *GeneralSettingsPage::obsidianGroup()
{
    m_obsidian = group(this, &m_obsidianLayout);
    m_obsidian->setObjectName(QStringLiteral("obsidianGroup"));
    fillObsidianGroup();
    // The group is the receiver, so the connection ends with the widget that would be refilled.
    connect(&m_services.preferences, &AppPreferences::obsidianVaultPathChanged, m_obsidian, [this] {
        // After the click that changed it has been handled by the button it removes.
        QTimer::singleShot(0, this, &GeneralSettingsPage::fillObsidianGroup);
    });
    return m_obsidian;
}

void GeneralSettingsPage::fillObsidianGroup()
{
    // takeAt() only detaches an item from the layout, so the widget and the item have to be
    // deleted separately. The layout itself stays and is filled again below. Child widgets such as
    // the path label go with the line that holds them.
    while (QLayoutItem *item = m_obsidianLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    AppPreferences &preferences = m_services.preferences;
    const QString vault = preferences.obsidianVaultPath();
    // An empty path stands for no vault and selects the short form of the group, which ends here.
    // The remove button further down stores an empty path, so a click on it leads back to this
    // branch.
    if (vault.isEmpty()) {
        auto *choose = new QPushButton(Localization::text("选择 Vault…"), m_obsidian);
        choose->setObjectName(QStringLiteral("chooseVaultButton"));
        connect(choose, &QPushButton::clicked, this, [this] {
            // The service may be unset; the button then does nothing.
            if (m_services.chooseObsidianVault)
                m_services.chooseObsidianVault();
        });
        m_obsidianLayout->addWidget(choose, 0, Qt::AlignLeading);
        m_obsidianLayout->addWidget(new PreferenceNote(
            Localization::text("把剪贴板文本直接保存为 Vault 里的 Markdown 笔记，Obsidian 会自动收录。"), m_obsidian));
        return;
    }
    auto *pathLine = new QWidget(m_obsidian);
    auto *pathLayout = new QHBoxLayout(pathLine);
    pathLayout->setContentsMargins(0, 0, 0, 0);
    auto *path = new QLabel(pathLine);
    path->setObjectName(QStringLiteral("vaultPath"));
    path->setTextFormat(Qt::PlainText);
    QFont callout = path->font();
    callout.setPixelSize(PreferenceNote::calloutPixelSize);
    // Has to come before the path is cut below, because the cut is measured with the label's own
    // font.
    path->setFont(callout);
    PreferenceNote::useSecondaryColour(path);
    // Holds the full path, as the label may show only its two ends.
    path->setToolTip(vault);
    path->setMinimumWidth(40);
    // With this policy the width of the text no longer counts in the layout: the label takes the
    // room that is left, down to 40 pixels, and a long path cannot push the remove button aside or
    // widen the page.
    path->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Cut in the middle, where a long path says least.
    path->setText(path->fontMetrics().elidedText(PathText::shown(vault), Qt::ElideMiddle, 330));
    pathLayout->addWidget(path, 1);
    auto *remove = new QPushButton(Localization::text("移除"), pathLine);
    remove->setObjectName(QStringLiteral("removeVaultButton"));
    connect(remove, &QPushButton::clicked, &preferences, [&preferences] { preferences.setObsidianVaultPath(QString()); });
    pathLayout->addWidget(remove);
    m_obsidianLayout->addWidget(pathLine);
    QLineEdit *folder = PreferenceBinding::textField(preferences, &AppPreferences::obsidianFolder,
                                                     &AppPreferences::setObsidianFolder,
                                                     &AppPreferences::obsidianFolderChanged, m_obsidian);
    folder->setObjectName(QStringLiteral("obsidianFolderField"));
    m_obsidianLayout->addWidget(labelledField(Localization::text("保存到子文件夹"), folder, m_obsidian));
    m_obsidianLayout->addWidget(new PreferenceNote(
        Localization::text("剪贴板文本会以「日期 + 首行标题」为文件名保存为 Markdown，Obsidian 会自动收录。"), m_obsidian));
}

QWidget *GeneralSettingsPage::retentionGroup()
{
    QVBoxLayout *layout = nullptr;
    QWidget *retention = group(this, &layout);

    auto *scale = new QWidget(retention);
    auto *scaleLayout = new QVBoxLayout(scale);
    scaleLayout->setContentsMargins(0, 0, 0, 0);
    scaleLayout->setSpacing(4);
    // Each period passed on the way would remove the clips older than it.
    m_retention = new SettlingSlider(Qt::Horizontal, scale);
    m_retention->setObjectName(QStringLiteral("retentionSlider"));
    m_retention->setAccessibleName(Localization::text("历史保留期限"));
    // Both ends are included, so the slider yields exactly the positions that retentionDays()
    // accepts and retentionPosition() returns.
    m_retention->setRange(0, retentionSteps);
    m_retention->setSingleStep(1);
    m_retention->setPageStep(1);
    m_retention->setTickPosition(QSlider::TicksBelow);
    m_retention->setTickInterval(1);
    scaleLayout->addWidget(m_retention);
    auto *ticks = new QHBoxLayout;
    ticks->setContentsMargins(0, 0, 0, 0);
    const QList<HistoryRetention> cases = sliderCases();
    for (int i = 0; i < cases.size(); ++i) {
        ticks->addWidget(SettingsPageParts::caption(title(cases[i]), scale));
        // Stretches go between the captions and not outside them: five captions get four
        // stretches, which puts the first at the leading edge and the last at the trailing edge,
        // near the ends of the slider.
        if (i + 1 < cases.size())
            ticks->addStretch(1);
    }
    scaleLayout->addLayout(ticks);
    m_retentionSummary = SettingsPageParts::caption(QString(), scale);
    m_retentionSummary->setObjectName(QStringLiteral("retentionSummary"));
    scaleLayout->addWidget(m_retentionSummary);
    layout->addWidget(scale);
    // Needs both the slider and the summary label, so it cannot move further up. As it runs before
    // the connections below, the first value does not count as a choice.
    showRetention();
    // The settled position goes through retentionDays(), and a position without a period is
    // dropped instead of being stored.
    connect(m_retention, &SettlingSlider::settled, this, [this](int position) {
        if (const std::optional<qint64> days = retentionDays(position))
            chooseRetention(*days);
    });
    connect(&m_services.preferences, &AppPreferences::historyRetentionDaysChanged, this,
            &GeneralSettingsPage::showRetention);
    // The summary names the period under the handle while it moves; the period applies
    // once settled.
    connect(m_retention, &QAbstractSlider::sliderMoved, this, &GeneralSettingsPage::showRetentionSummary);
    // sliderMoved comes only with dragging; steps made with the keyboard or the wheel are told by
    // valueChanged, so the summary needs both.
    connect(m_retention, &QAbstractSlider::valueChanged, this, &GeneralSettingsPage::showRetentionSummary);

    QPushButton *clear = MenuAction{Localization::text("删除历史…"), QString(), MenuAction::Role::destructive,
                                    [this] { confirmClearHistory(); }}
                             .makeButton(retention);
    clear->setObjectName(QStringLiteral("clearHistoryButton"));
    m_clearHistory = clear;
    layout->addWidget(clear, 0, Qt::AlignLeading);
    layout->addWidget(new PreferenceNote(Localization::text("到期后自动移除未固定的记录；固定内容保留。"), retention));
    return retention;
}

void GeneralSettingsPage::showHistoryLimit()
{
    // A limit written into the file by hand is offered too, in its place among the
    // others: the picker says what applies, and choosing another replaces it.
    const qint64 stored = m_services.preferences.historyLimit();
    // A copy, so that the extra entry does not get into the shared list. A stored limit of 75
    // makes it 50, 75, 100, 200, and index 1 is selected at the end.
    QList<qint64> counts = historyLimits();
    if (!counts.contains(stored)) {
        counts.append(stored);
        std::sort(counts.begin(), counts.end());
    }
    // Clearing and refilling moves the current index several times; with signals blocked none of
    // these steps goes out as a choice of the user.
    const QSignalBlocker quiet(m_historyLimit);
    m_historyLimit->clear();
    for (qint64 count : counts)
        m_historyLimit->addItem(Localization::format("%@ 条", count), count);
    m_historyLimit->setCurrentIndex(int(counts.indexOf(stored)));
}

void GeneralSettingsPage::showRetention()
{
    const qint64 count = m_services.preferences.historyRetentionDays();
    {
        // This silences valueChanged as well, which would otherwise update the summary; that is
        // why the summary is written separately below.
        const QSignalBlocker quiet(m_retention);
        m_retention->setValue(retentionPosition(count));
    }
    // A number of days that fits no period is named as `forever`, which agrees with the last
    // position that retentionPosition() gives it.
    const std::optional<HistoryRetention> retention = historyRetentionFromDays(count);
    m_retentionSummary->setText(summary(retention.value_or(HistoryRetention::forever)));
}

void GeneralSettingsPage::showRetentionSummary(int position)
{
    const std::optional<qint64> count = retentionDays(position);
    // A position without a period and a count without a name both end as an empty value, and the
    // summary then falls back on `forever`.
    const std::optional<HistoryRetention> retention = count ? historyRetentionFromDays(*count) : std::nullopt;
    m_retentionSummary->setText(summary(retention.value_or(HistoryRetention::forever)));
}

void GeneralSettingsPage::chooseHistoryLimit(qint64 count)
{
    AppPreferences &preferences = m_services.preferences;
    // A question still held in m_limitAlert keeps a second one from opening over it. Picking the
    // limit that already applies ends here too, without counting clips.
    if (m_limitAlert || count == preferences.historyLimit())
        return;
    // Counted before anything is written, since storing the limit is what removes the clips. If 20
    // clips are over the new limit, the question names 20 and the old limit stays in force until
    // the answer; if there are none, the new limit is stored without a question.
    const qsizetype removed = m_services.store.clipsOverLimit(count);
    if (removed == 0) {
        preferences.setHistoryLimit(count);
        return;
    }
    // The answer arrives through the callback, which therefore keeps its own copy of `count`. A
    // refusal has to call showHistoryLimit(): the preference never changed, so no signal would set
    // the picker back.
    m_limitAlert = askBeforeDeleting(
        QStringLiteral("historyLimitAlert"), Localization::text("历史数量"), Localization::format("把历史数量降到 %@ 条？", count),
        Localization::format("将删除最早的 %@ 条普通记录；固定、收藏和分组中的记录保留。此操作无法撤销。", qint64(removed)),
        Localization::text("删除并降低上限"), QStringLiteral("confirmHistoryLimit"),
        [this, count](bool confirmed) {
            if (confirmed)
                m_services.preferences.setHistoryLimit(count);
            else
                showHistoryLimit(); // the picker shows the limit that stays
        });
}

void GeneralSettingsPage::chooseRetention(qint64 days)
{
    AppPreferences &preferences = m_services.preferences;
    // Compares positions rather than days, because different counts can share a position. A stored
    // number that fits no period already stands at position 4, so settling there again counts as
    // no change and leaves that number alone.
    if (m_retentionAlert || retentionPosition(preferences.historyRetentionDays()) == retentionPosition(days))
        return;
    // Works as for the count limit: a period that removes nothing is stored at once, and only one
    // that would delete clips is held back until the user agrees.
    const qsizetype removed = m_services.store.clipsBeyondRetention(days);
    if (removed == 0) {
        preferences.setHistoryRetentionDays(days);
        return;
    }
    const std::optional<HistoryRetention> retention = historyRetentionFromDays(days);
    // Until the answer comes, the slider stands at the new period while the preferences hold the
    // old one. Agreeing stores the period; refusing moves the slider and the summary back.
    m_retentionAlert = askBeforeDeleting(
        QStringLiteral("retentionAlert"), Localization::text("保留历史"),
        Localization::format("改为%@？", summary(retention.value_or(HistoryRetention::forever))),
        Localization::format("将删除 %@ 条超出期限的普通记录；固定、收藏和分组中的记录保留。此操作无法撤销。", qint64(removed)),
        Localization::text("删除并缩短期限"), QStringLiteral("confirmRetention"),
        [this, days](bool confirmed) {
            if (confirmed)
                m_services.preferences.setHistoryRetentionDays(days);
            else
                showRetention(); // the slider shows the period that stays
        });
}

// Serves the limit, the retention period and the clearing of the history, which differ only in
// their texts, object names and callback. The callback is given true when the user confirms. The
// returned box is kept by the callers, who use it to refuse a second question of the same kind.
QMessageBox *GeneralSettingsPage::askBeforeDeleting(const QString &name, const QString &title, const QString &text,
                                                    const QString &consequence, const QString &confirmTitle,
                                                    const QString &confirmName, std::function<void(bool)> answered)
{
    // A limit that deletes does so at once and for good, as deleting the history does: it
    // asks first, with the number of clips that go.
    return DeletionQuestion::ask(this, {name, title, text, consequence, confirmTitle, confirmName}, std::move(answered));
}

void GeneralSettingsPage::confirmClearHistory()
{
    if (m_clearAlert)
        return;
    // With sync on the removal travels: every other computer empties its history at its
    // next pass, which the question has to say before anyone answers it.
    const bool travels = m_services.preferences.iCloudSync();
    // Favourites and grouped clips stay through every limit; where there are any, the
    // question says that these go too, which "pinned clips" alone leaves open.
    const QList<ClipItem> clips = m_services.store.items();
    // One such clip is enough, and the search stops at it. A clip whose favourite mark was never
    // set counts as not being a favourite.
    const bool marked = std::any_of(clips.cbegin(), clips.cend(), [](const ClipItem &clip) {
        return clip.favorite().value_or(false) || clip.groupID().has_value();
    });
    // Four whole sentences are kept instead of joining pieces, so that each can be translated as
    // it stands. QT_TRANSLATE_NOOP only marks them for the translation tools; the lookup happens
    // in Localization::text() below. With a favourite present and sync off, for example, the
    // second one is taken.
    const char *consequence = marked
        ? (travels ? QT_TRANSLATE_NOOP("Vastel", "固定、收藏和分组中的记录也会删除。同步已开启，其他电脑上的这些记录也会一并删除。此操作无法撤销。")
                   : QT_TRANSLATE_NOOP("Vastel", "固定、收藏和分组中的记录也会删除。此操作无法撤销。"))
        : (travels ? QT_TRANSLATE_NOOP("Vastel", "固定的记录也会删除。同步已开启，其他电脑上的这些记录也会一并删除。此操作无法撤销。")
                   : QT_TRANSLATE_NOOP("Vastel", "固定的记录也会删除。此操作无法撤销。"));
    m_clearAlert = askBeforeDeleting(QStringLiteral("clearHistoryAlert"), Localization::text("删除历史"),
                                     Localization::text("删除所有剪贴板历史？"), Localization::text(consequence),
                                     Localization::text("删除历史"), QStringLiteral("confirmClearHistory"),
                                     [this](bool confirmed) {
                                         // A refusal needs no step of its own here: unlike the
                                         // limit and the period, no control has moved that would
                                         // have to be put back.
                                         if (confirmed)
                                             m_services.store.clear(true);
                                     });
}

void GeneralSettingsPage::updateLogin(bool enabled)
{
    LoginItem &item = m_services.loginItem;
    // Gives back an error text if the change failed and nothing if it worked.
    const std::optional<QString> error = item.setEnabled(enabled);
    // Runs after a success too, which empties and hides the note left by an earlier failure.
    m_loginError->setText(error.value_or(QString()));
    m_loginError->setVisible(error.has_value());
    // The toggle shows what the desktop will really do.
    const QSignalBlocker quiet(m_login);
    // Read back from the login item and not taken from `enabled`: if switching on fails, the tick
    // goes away again. With signals live, that change would call updateLogin() a second time and
    // could wipe the error just shown.
    m_login->setChecked(item.isEnabled());
}

void GeneralSettingsPage::promptRestart()
{
    // Lives on the stack, which works because exec() returns only after the box has been answered.
    QMessageBox ask(window());
    ask.setObjectName(QStringLiteral("restartAlert"));
    ask.setWindowModality(Qt::ApplicationModal);
    ask.setIcon(QMessageBox::Question);
    ask.setWindowTitle(Localization::text("语言"));
    ask.setText(Localization::text("重新启动以切换语言？"));
    ask.setInformativeText(Localization::text("重新启动后，界面将使用新选择的语言。"));
    QPushButton *now = ask.addButton(Localization::text("立即重启"), QMessageBox::AcceptRole);
    QPushButton *later = ask.addButton(Localization::text("稍后"), QMessageBox::RejectRole);
    // Return restarts, while Escape and closing the box count as later through the escape button
    // set below.
    ask.setDefaultButton(now);
    ask.setEscapeButton(later);
    ask.exec();
    // The clicked button is compared, not the result of exec(), whose value has no fixed meaning
    // for buttons added with a text of their own.
    if (ask.clickedButton() != now)
        return;
    QString error;
    // An unset relaunch service counts as a failure and is tested first, so it is never called.
    // `error` is then still empty, and the message below consists of its fixed sentence alone.
    if (!m_services.relaunch || !m_services.relaunch(&error)) {
        // Quitting now would leave the user without the program.
        QMessageBox failed(window());
        failed.setObjectName(QStringLiteral("relaunchFailedAlert"));
        failed.setIcon(QMessageBox::Warning);
        failed.setWindowTitle(Localization::text("语言"));
        failed.setText(Localization::text("无法重新启动Vastel"));
        failed.setInformativeText(Localization::format("%@ 新的语言将在下次启动时使用。", error));
        failed.addButton(Localization::text("好"), QMessageBox::AcceptRole);
        failed.exec();
        return;
    }
    // Comes last on purpose: the running program gives way only after the relaunch has reported
    // success.
    m_services.router.quit();
}
