#pragma once

#include "clips/CaptureType.h"
#include "clips/ClipItem.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

// What the history window shows of a clip and filters by, worked out once per clip: its
// capture type (a text is tested for a link, files by their names), whether it looks like
// Markdown (a pattern run over the whole text) and its title. A clip's content never
// changes under its id, so the answers hold for as long as the clip is in the history;
// marks (pin, favourite, group) are read from the clip itself. Main thread only.
class ClipFacts {
public:
    struct Facts {
        ClipFingerprint fingerprint;
        CaptureType type = CaptureType::text;
        QString title;
        // Worked out when first asked: the test runs over the whole text.
        std::optional<bool> isMarkdown;
    };

    const Facts &of(const ClipItem &clip);
    CaptureType type(const ClipItem &clip) { return of(clip).type; }
    const QString &title(const ClipItem &clip) { return of(clip).title; }
    bool isMarkdown(const ClipItem &clip);

    // Forgets clips that are no longer in `items`, once more clips are remembered than
    // the history holds, which keeps the memory bounded by the history.
    void keepOnly(const QList<ClipItem> &items);
    qsizetype size() const { return m_facts.size(); }

private:
    Facts &entry(const ClipItem &clip);

    QHash<QUuid, Facts> m_facts;
};
