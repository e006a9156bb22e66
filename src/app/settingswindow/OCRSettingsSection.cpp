/*
 * Lets the user choose the engine that recognises table images and edit the key pair of the cloud
 * engine. The engine choice goes straight to the preferences, while the keys travel through the
 * secret store, whose answers arrive in callbacks. load and save share one busy flag, so only one
 * request runs at a time, and saving needs a load that succeeded before. Every change of state
 * ends in refresh, which works out from the chosen engine and the two flags what is visible and
 * enabled.
 */
#include "settingswindow/OCRSettingsSection.h"

#include "desktop/UnsavedKeys.h"
#include "imagetables/ImageTableExporter.h"
#include "imagetables/LocalTableEngineLoader.h"
#include "platform/SecretStore.h"
#include "settings/Localization.h"
#include "settings/UserDefaults.h"
#include "tables/BaiduKeys.h"
#include "views/PreferenceNote.h"
#include "views/PreferenceRow.h"
#include "views/SettingsPageParts.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace {

// These texts are only marked for translation here; Localization looks them up when they are
// shown.
const char *const localEntry = QT_TRANSLATE_NOOP("Vastel", "本地识别（本机）");
const char *const localMissingEntry = QT_TRANSLATE_NOOP("Vastel", "本地识别（不可用）");
const char *const cloudEntry = QT_TRANSLATE_NOOP("Vastel", "百度云端识别");
const char *const cloudNote = QT_TRANSLATE_NOOP("Vastel", "图片会发送到百度表格识别 V2，可能产生 API 费用。");
const char *const localNote = QT_TRANSLATE_NOOP("Vastel", "在本机识别图片，不会上传。");
// Localization::format puts the missing parts in place of the marker in engineNoteText.
const char *const localMissingNote = QT_TRANSLATE_NOOP("Vastel", "在本机识别图片，不会上传。本机现在无法识别：%@。");
const char *const oneKeyMessage = QT_TRANSLATE_NOOP("Vastel", "请同时填写 API Key 和 Secret Key，或同时清空以删除。");
const char *const savedMessage = QT_TRANSLATE_NOOP("Vastel", "OCR 密钥已保存到系统钥匙环。");
const char *const unreadableKeysMessage =
    QT_TRANSLATE_NOOP("Vastel", "已保存的 OCR 密钥无法识别，请重新填写两项后保存。");

QString engineAt(int index)
{
    // The order has to match the entries added to the picker: 0 is this machine, 1 the cloud.
    return index == 0 ? QStringLiteral("local") : QStringLiteral("baidu");
}

} // namespace

OCRSettingsSection::OCRSettingsSection(UserDefaults &defaults, SecretStore &secrets, LocalTableEngineLoader &local,
                                       QWidget *parent)
    : QWidget(parent)
    , m_defaults(defaults)
    , m_secrets(secrets)
    , m_local(local.status())
{
    setObjectName(QStringLiteral("ocrSettingsSection"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *row = new PreferenceRow(Localization::text("图片表格转 Excel"), this);
    layout->addWidget(row);
    layout->addStretch(1);

    auto *picker = new QWidget(row);
    auto *pickerLayout = new QHBoxLayout(picker);
    pickerLayout->setContentsMargins(0, 0, 0, 0);
    pickerLayout->addWidget(new QLabel(Localization::text(QT_TRANSLATE_NOOP("Vastel", "默认识别方式")), picker));
    m_engine = new QComboBox(picker);
    m_engine->setObjectName(QStringLiteral("ocrEngine"));
    const bool localReady = m_local.available();
    m_engine->addItem(Localization::text(localReady ? localEntry : localMissingEntry), QStringLiteral("local"));
    m_engine->addItem(Localization::text(cloudEntry), QStringLiteral("baidu"));
    // This machine cannot be chosen while it cannot recognise; a choice stored before
    // still shows.
    if (auto *model = qobject_cast<QStandardItemModel *>(m_engine->model()); model && !localReady)
        model->item(0)->setEnabled(false);
    // The engine shown follows from the stored choice and from whether this machine can recognise.
    // It is only displayed, not written back.
    const std::optional<QString> stored = defaults.string(ImageTableExporter::engineKey);
    const ImageTableExporter::Engine shown = ImageTableExporter::defaultEngine(stored, localReady);
    m_engine->setCurrentIndex(shown == ImageTableExporter::Engine::local ? 0 : 1);
    // activated comes only from the user's choice, so the setCurrentIndex above stores nothing.
    connect(m_engine, &QComboBox::activated, this, &OCRSettingsSection::chooseEngine);
    pickerLayout->addWidget(m_engine);
    pickerLayout->addStretch(1);
    row->addContent(picker);

    // Made with its text: a note without one would not wrap to the column's width.
    m_engineNote = new PreferenceNote(engineNoteText(), row);
    m_engineNote->setObjectName(QStringLiteral("ocrEngineNote"));
    row->addContent(m_engineNote);

    m_keys = new QWidget(row);
    m_keys->setObjectName(QStringLiteral("ocrKeys"));
    // It holds wrapping notes: it takes the column's whole width and its height for it.
    QSizePolicy keysPolicy = m_keys->sizePolicy();
    keysPolicy.setHeightForWidth(true);
    m_keys->setSizePolicy(keysPolicy);
    auto *keys = new QVBoxLayout(m_keys);
    keys->setContentsMargins(0, 0, 0, 0);
    keys->setSpacing(PreferenceRow::contentSpacing);
    const auto keyField = [this](const QString &placeholder, const QString &name) {
        auto *field = new QLineEdit(m_keys);
        field->setObjectName(name);
        field->setPlaceholderText(placeholder);
        field->setEchoMode(QLineEdit::Password);
        field->setMinimumWidth(320);
        field->setMaximumWidth(440);
        return field;
    };
    m_apiKey = keyField(QStringLiteral("Baidu OCR API Key"), QStringLiteral("ocrApiKey"));
    m_secretKey = keyField(QStringLiteral("Baidu OCR Secret Key"), QStringLiteral("ocrSecretKey"));
    keys->addWidget(m_apiKey);
    keys->addWidget(m_secretKey);
    // The order of the fields here is the order in which setStored takes its values: API key
    // first, then secret key. The callback lets the helper run the same save as the button and
    // hear whether it worked.
    m_unsavedKeys = new UnsavedKeys(this, {m_apiKey, m_secretKey}, Localization::text(QT_TRANSLATE_NOOP("Vastel", "百度 OCR 密钥")),
                                    [this](std::function<void(bool)> done) { save(done); });
    auto *buttons = new QWidget(m_keys);
    auto *buttonRow = new QHBoxLayout(buttons);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    m_save = new QPushButton(Localization::text(QT_TRANSLATE_NOOP("Vastel", "保存 OCR 密钥")), buttons);
    m_save->setObjectName(QStringLiteral("ocrSave"));
    m_save->setAutoDefault(false);
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    m_reload = new QPushButton(Localization::text(QT_TRANSLATE_NOOP("Vastel", "重新读取密钥")), buttons);
    m_reload->setObjectName(QStringLiteral("ocrReload"));
    m_reload->setAutoDefault(false);
    connect(m_reload, &QPushButton::clicked, this, &OCRSettingsSection::load);
    // The label is rich text, so the translated words are escaped before they go between the tags.
    auto *link = new QLabel(QStringLiteral("<a href=\"%1\">%2</a>")
                                .arg(documentationURL,
                                     Localization::text(QT_TRANSLATE_NOOP("Vastel", "百度 OCR 开通与文档")).toHtmlEscaped()),
                            buttons);
    link->setObjectName(QStringLiteral("ocrDocumentation"));
    link->setOpenExternalLinks(true);
    buttonRow->addWidget(m_save);
    buttonRow->addWidget(m_reload);
    buttonRow->addWidget(link);
    buttonRow->addStretch(1);
    keys->addWidget(buttons);
    keys->addWidget(new PreferenceNote(
        Localization::text(QT_TRANSLATE_NOOP(
            "Vastel", "请使用开通了“表格文字识别 V2”的百度应用密钥；密钥不参与同步，同时清空后保存可删除。")),
        m_keys));
    m_message = SettingsPageParts::outcomeLine(m_keys);
    m_message->setObjectName(QStringLiteral("ocrMessage"));
    keys->addWidget(m_message);
    row->addContent(m_keys);
    // Touches nearly every control made above, so it has to come after them.
    refresh();
}

void OCRSettingsSection::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A spontaneous show comes from the window system, as when a minimised window is restored.
    // Reading again then would put the stored keys over what the user is typing.
    if (!event->spontaneous())
        load();
}

void OCRSettingsSection::chooseEngine(int index)
{
    m_defaults.setString(ImageTableExporter::engineKey, engineAt(index));
    refresh();
}

void OCRSettingsSection::load()
{
    // A request under way, read or write, makes this call do nothing; its own answer will refresh
    // the controls.
    if (m_busy)
        return;
    // Set before refresh, which locks the fields while the read runs, so the answer does not
    // overwrite fresh typing.
    m_busy = true;
    refresh();
    // The answer may arrive after the page is gone; the guarded pointer is then null and the
    // callback touches nothing.
    const QPointer<OCRSettingsSection> self(this);
    m_secrets.read(BaiduKeys::secretService, BaiduKeys::secretAccount, this, [self](const SecretStore::Outcome &outcome) {
        if (!self)
            return;
        self->m_busy = false;
        // A read that now succeeds takes the failure of the one before with it.
        if (outcome.ok() && self->m_readFailureShown)
            self->showMessage(QString(), false);
        if (!outcome.ok()) {
            // Keeps the fields and the save button locked and brings up the reload button.
            // Otherwise a pair that could not be read might be overwritten unseen.
            self->m_loaded = false;
            self->showMessage(SecretStore::describe(outcome), true);
            // Has to follow showMessage, which clears this mark.
            self->m_readFailureShown = true;
        } else if (!outcome.value.isEmpty()) {
            if (const std::optional<BaiduKeys> keys = BaiduKeys::fromJson(outcome.value)) {
                self->m_apiKey->setText(keys->apiKey);
                self->m_secretKey->setText(keys->secretKey);
                self->m_unsavedKeys->setStored({keys->apiKey, keys->secretKey});
            } else {
                // Stored by something else, or damaged: new keys may replace it.
                self->showMessage(Localization::text(unreadableKeysMessage), true);
            }
            // Also reached when the stored value could not be parsed, so that the fields unlock
            // and a new pair can be entered.
            self->m_loaded = true;
        } else {
            // A successful read with an empty value means that no pair is stored, so two empty
            // strings become the stored state.
            self->m_unsavedKeys->setStored({QString(), QString()});
            self->m_loaded = true;
        }
        self->refresh();
    });
}

// Writes both keys as one value. `done` may be empty; when given, it hears false at once if the
// save is refused, otherwise the store's result once the write has been answered.
void OCRSettingsSection::save(const std::function<void(bool)> &done)
{
    // Holds `done` by reference because it runs only before this method returns; the callback of
    // the write outlives the call and therefore copies it.
    const auto refused = [&done] {
        if (done)
            done(false);
    };
    if (m_busy || !m_loaded)
        return refused();
    // A field holding only spaces counts as empty from here on.
    const QString apiKey = m_apiKey->text().trimmed();
    const QString secretKey = m_secretKey->text().trimmed();
    // True when exactly one key is filled: "abc" and "" give false != true and are refused. Two
    // filled or two empty fields compare equal and go on.
    if (apiKey.isEmpty() != secretKey.isEmpty()) {
        showMessage(Localization::text(oneKeyMessage), true);
        return refused();
    }
    // Both empty deletes; the store replaces a pair in one step, so a failed save keeps
    // the pair stored before.
    const QString value = apiKey.isEmpty() ? QString() : BaiduKeys{apiKey, secretKey}.json();
    m_busy = true;
    refresh();
    const QPointer<OCRSettingsSection> self(this);
    m_secrets.write(BaiduKeys::secretService, BaiduKeys::secretAccount, value, this,
                    [self, apiKey, secretKey, done](const SecretStore::Outcome &outcome) {
        if (!self)
            return;
        self->m_busy = false;
        if (outcome.ok()) {
            // Takes the values captured when the write began, trimmed as they were sent, not the
            // present text of the fields. A failed write leaves the stored state as it was.
            self->m_unsavedKeys->setStored({apiKey, secretKey});
            self->showMessage(Localization::text(savedMessage), false);
        } else {
            self->showMessage(SecretStore::describe(outcome), true);
        }
        // Comes before `done`, so the caller finds the busy flag cleared and the controls up to
        // date.
        self->refresh();
        if (done)
            done(outcome.ok());
    });
}

void OCRSettingsSection::showMessage(const QString &text, bool isError)
{
    // Any new message replaces a read failure. load sets the mark again after its own, so a later
    // successful read clears only that failure and leaves, say, the message of a failed save
    // standing.
    m_readFailureShown = false;
    SettingsPageParts::showOutcome(m_message, text, isError);
}

QString OCRSettingsSection::engineNoteText() const
{
    // The cloud note depends on the choice alone; whether this machine can recognise matters only
    // for the local entry.
    if (m_engine->currentIndex() == 1)
        return Localization::text(cloudNote);
    if (m_local.available())
        return Localization::text(localNote);
    return Localization::format(localMissingNote, ImageTableExporter::missingParts(m_local));
}

// Derives everything from the present state and keeps none of its own, so it may be called at any
// time and repeatedly.
void OCRSettingsSection::refresh()
{
    const bool cloud = m_engine->currentIndex() == 1;
    m_engineNote->setText(engineNoteText());
    m_keys->setVisible(cloud);
    m_apiKey->setEnabled(m_loaded && !m_busy);
    m_secretKey->setEnabled(m_loaded && !m_busy);
    m_save->setEnabled(m_loaded && !m_busy);
    // Offered until a read has succeeded, and greyed while a request is running.
    m_reload->setVisible(!m_loaded);
    m_reload->setEnabled(!m_busy);
}
