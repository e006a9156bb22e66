#pragma once

#include <QPointer>
#include <QWidget>

class AppPreferences;
class ApplicationChooserDialog;
class IgnoredApplicationsModel;
class InstalledApplications;
class PreferenceNote;
class QLabel;
class QListView;
class QToolButton;
class RoundedListBox;

// The settings page "隐私": where the history is kept (said as it is on this system)
// and the list of ignored applications, whose clipboard content is neither read nor
// saved while they are in front. The list is the preference's; the page shows it with
// the installed applications' names and icons, lets the user select one entry, add an
// installed application through a chooser and remove the selected one. Applications are
// identified by the id the capture sees (their desktop-file id).
//
// Main thread only; the preferences and the installed applications must outlive it.
class PrivacySettingsPage final : public QWidget {
    Q_OBJECT
public:
    PrivacySettingsPage(AppPreferences &preferences, InstalledApplications &applications, QWidget *parent = nullptr);

    // What the storage note says: the history file's place, shown with "~" for the home
    // folder, and whether (and where) the sync keeps a copy.
    static QString storageText(const QString &historyFile, bool syncOn, const QString &syncFolder);

    // Opens the chooser of installed applications; the one the user takes is added.
    void chooseApplicationToIgnore();
    // Adds an id as the chooser hands it over; an id that cannot be stored as one
    // line of the list is refused with a message.
    void addIgnored(const QString &id);
    // Removes the selected application and clears the selection.
    void removeSelected();

    IgnoredApplicationsModel *model() const { return m_model; }
    QListView *list() const { return m_list; }
    RoundedListBox *listBox() const { return m_listBox; }
    QToolButton *addButton() const { return m_add; }
    QToolButton *removeButton() const { return m_remove; }
    QLabel *errorLine() const { return m_error; }
    PreferenceNote *storageNote() const { return m_storage; }
    // The chooser while it is open.
    ApplicationChooserDialog *chooser() const;

protected:
    // Reached with Tab, the list makes its first row the one the keys act on.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showList();
    void showStorage();

    AppPreferences &m_preferences;
    InstalledApplications &m_applications;
    IgnoredApplicationsModel *m_model = nullptr;
    RoundedListBox *m_listBox = nullptr;
    QListView *m_list = nullptr;
    QToolButton *m_add = nullptr;
    QToolButton *m_remove = nullptr;
    QLabel *m_error = nullptr;
    PreferenceNote *m_storage = nullptr;
    QPointer<ApplicationChooserDialog> m_chooser;
};
