#pragma once

#include "text/SplitGranularity.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class BangChipArea;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QTimer;
class SegmentedPicker;

// The word splitter's window: a text cut into chips by word, character or sentence.
// A click on a chip copies it; a Ctrl-click adds it to (or takes it from) the
// composition below, which joins the chosen chips in text order with sensible spacing
// and can be edited before it is copied. Everything it copies carries the program's
// own clipboard marker ("bang"), so the history does not record it. Its state lives as
// long as the window.
//
// Main thread only.
class BangSplitView final : public QWidget {
    Q_OBJECT
public:
    static constexpr int flashMilliseconds = 900;
    static constexpr int previewCharacters = 24;
    // Pieces named in a chip's menu and tooltip are cut to this many characters.
    static constexpr int shownPieceCharacters = 40;
    static QString shownPiece(const QString &piece);

    // Writes text to the clipboard with the program's marker; false when the write did not take.
    using Copier = std::function<bool(const QString &text)>;

    // `text` is already cut to the splitter's limit.
    BangSplitView(const QString &text, const QString &title, const QString &source, Copier copier,
                  QWidget *parent = nullptr);

    // The view state, for the window's own use and for tests.
    QString text() const { return m_text; }
    SplitGranularity granularity() const { return m_granularity; }
    void setGranularity(SplitGranularity granularity);
    bool keepPunctuation() const { return m_keepPunctuation; }
    void setKeepPunctuation(bool keep);
    QList<QStringList> sections() const { return m_sections; }
    QStringList pieces() const { return m_pieces; }
    QSet<int> selection() const { return m_selection; }
    QString composed() const { return m_composed; }
    QString status() const { return m_status; }
    std::optional<int> copiedIndex() const { return m_copiedIndex; }
    // What the status line shows now; empty when it is hidden.
    QString statusLine() const;

    // The user's actions.
    void clickChip(int index, Qt::KeyboardModifiers modifiers);
    void toggleSelection(int index);
    void copy(const QString &text, std::optional<int> flashing);
    void setComposed(const QString &text);
    void clearComposition();

    BangChipArea *chipArea() const { return m_chips; }
    QLineEdit *composeField() const { return m_composeField; }
    QPushButton *copyButton() const { return m_copyButton; }
    QPushButton *clearButton() const { return m_clearButton; }
    QPushButton *copyOriginalButton() const { return m_copyOriginalButton; }
    QLabel *countLabel() const { return m_sourceLabel; }
    QLabel *titleLabel() const { return m_titleLabel; }
    QLabel *hintLabel() const { return m_hintLabel; }

Q_SIGNALS:
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void recompute();
    void refresh();
    void showChipMenu(int index, const QPoint &globalPosition);

    const QString m_text;
    const QString m_title;
    const QString m_source;
    Copier m_copier;

    SplitGranularity m_granularity = SplitGranularity::word;
    bool m_keepPunctuation = false;
    QList<QStringList> m_sections;
    QStringList m_pieces;
    QSet<int> m_selection;
    QString m_composed;
    QString m_status;
    std::optional<int> m_copiedIndex;
    QTimer *m_clearCopied;

    QLabel *m_titleLabel;
    QLabel *m_sourceLabel;
    QLabel *m_hintLabel;
    SegmentedPicker *m_granularityPicker;
    QCheckBox *m_punctuationBox;
    QScrollArea *m_scroll;
    BangChipArea *m_chips;
    QLineEdit *m_composeField;
    QPushButton *m_copyButton;
    QPushButton *m_clearButton;
    QPushButton *m_copyOriginalButton;
    QLabel *m_statusLabel;
};
