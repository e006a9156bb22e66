#include "clips/PreparedClip.h"

#include "clips/ClipSearch.h"
#include "clips/ClipSourceName.h"

#include <algorithm>

namespace {

// Two strings hold the same characters because they hold the same buffer. The form
// keeps its own reference to every buffer it was made from, so a buffer it compares
// with cannot have been freed and handed to a different text meanwhile.
bool sameBuffer(const QString &a, const QString &b)
{
    return a.constData() == b.constData() && a.size() == b.size();
}

bool sameBuffer(const std::optional<QString> &a, const std::optional<QString> &b)
{
    return a.has_value() == b.has_value() && (!a || sameBuffer(*a, *b));
}

bool sameBuffer(const std::optional<QStringList> &a, const std::optional<QStringList> &b)
{
    return a.has_value() == b.has_value() && (!a || (a->constData() == b->constData() && a->size() == b->size()));
}

} // namespace

std::shared_ptr<const PreparedClip> PreparedClip::make(const ClipItem &clip)
{
    auto form = std::make_shared<PreparedClip>();
    form->m_kind = clip.kind;
    form->m_madeFromText = clip.text;
    form->m_madeFromSource = clip.source;
    form->m_madeFromPaths = clip.filePaths();
    form->m_searchTitle = !titleIsInText(clip);
    // Composed only: the search folds as it scans. Composing hands back the text itself
    // when it is composed already (nearly always), so the form costs no copy of it.
    if (form->m_searchTitle)
        form->m_title = clip.title().normalized(QString::NormalizationForm_C);
    if (clip.text) {
        form->m_text = clip.text->normalized(QString::NormalizationForm_C);
        form->m_textBytes = ClipItem::utf8Length(*clip.text);
    }
    form->m_composedSource = ClipSourceName::shown(clip.source).normalized(QString::NormalizationForm_C);
    return form;
}

CaptureType PreparedClip::captureType(const ClipItem &clip) const
{
    int known = m_captureType.load(std::memory_order_relaxed);
    if (known < 0) {
        known = int(CaptureType::Case(clip.computeCaptureType()));
        m_captureType.store(known, std::memory_order_relaxed);
    }
    return CaptureType(CaptureType::Case(known));
}

bool PreparedClip::isMarkdown(const ClipItem &clip) const
{
    int known = m_markdown.load(std::memory_order_relaxed);
    if (known < 0) {
        known = clip.computeIsMarkdown() ? 1 : 0;
        m_markdown.store(known, std::memory_order_relaxed);
    }
    return known == 1;
}

bool PreparedClip::titleIsInText(const ClipItem &clip)
{
    return clip.kind == ClipItem::Kind::text && clip.text
        && std::any_of(clip.text->cbegin(), clip.text->cend(), [](QChar c) { return !c.isSpace(); });
}

bool PreparedClip::fits(const ClipItem &clip) const
{
    return clip.kind == m_kind && sameBuffer(clip.text, m_madeFromText) && sameBuffer(clip.source, m_madeFromSource)
        && sameBuffer(clip.filePaths(), m_madeFromPaths);
}

bool PreparedClip::matches(const QString &preparedQuery) const
{
    if (preparedQuery.isEmpty())
        return true;
    return (m_searchTitle && ClipSearch::containsFolded(m_title, preparedQuery))
        || (m_text && ClipSearch::containsFolded(*m_text, preparedQuery))
        || ClipSearch::containsFolded(m_composedSource, preparedQuery);
}
