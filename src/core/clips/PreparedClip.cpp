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

bool sameBuffer(const std::optional<QStringList> &a, const std::optional<QStringList> &b)
{
    return a.has_value() == b.has_value() && (!a || (a->constData() == b->constData() && a->size() == b->size()));
}

} // namespace

std::shared_ptr<const PreparedClip> PreparedClip::make(const ClipItem &clip)
{
    auto form = std::make_shared<PreparedClip>();
    form->m_kind = clip.kind;
    form->m_hasText = clip.text.has_value();
    form->m_madeFromText = clip.text.value_or(QString());
    form->m_madeFromSource = clip.source;
    if (std::optional<QStringList> paths = clip.filePaths())
        form->rareToFill().madeFromPaths = std::move(paths);
    form->m_searchTitle = !titleIsInText(clip);
    // Composed only: the search folds as it scans. Composing hands back the text itself
    // when it is composed already (nearly always), so the form costs no copy of it.
    if (form->m_searchTitle)
        form->rareToFill().title = clip.title().normalized(QString::NormalizationForm_C);
    if (clip.text) {
        QString composed = clip.text->normalized(QString::NormalizationForm_C);
        if (!sameBuffer(composed, *clip.text))
            form->rareToFill().composedText = std::move(composed);
        form->m_textBytes = ClipItem::utf8Length(*clip.text);
    }
    QString source = ClipSourceName::shown(clip.source).normalized(QString::NormalizationForm_C);
    if (!sameBuffer(source, clip.source))
        form->rareToFill().composedSource = std::move(source);
    return form;
}

PreparedClip::Rare &PreparedClip::rareToFill()
{
    if (!m_rare)
        m_rare = std::make_unique<Rare>();
    return *m_rare;
}

const QString *PreparedClip::composedText() const
{
    if (m_rare && m_rare->composedText)
        return &*m_rare->composedText;
    return m_hasText ? &m_madeFromText : nullptr;
}

CaptureType PreparedClip::captureType(const ClipItem &clip) const
{
    int known = m_captureType.load(std::memory_order_relaxed);
    if (known < 0) {
        known = int(CaptureType::Case(clip.computeCaptureType()));
        m_captureType.store(qint8(known), std::memory_order_relaxed);
    }
    return CaptureType(CaptureType::Case(known));
}

bool PreparedClip::isMarkdown(const ClipItem &clip) const
{
    int known = m_markdown.load(std::memory_order_relaxed);
    if (known < 0) {
        known = clip.computeIsMarkdown() ? 1 : 0;
        m_markdown.store(qint8(known), std::memory_order_relaxed);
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
    static const std::optional<QStringList> noPaths;
    return clip.kind == m_kind && clip.text.has_value() == m_hasText && (!m_hasText || sameBuffer(*clip.text, m_madeFromText))
        && sameBuffer(clip.source, m_madeFromSource) && sameBuffer(clip.filePaths(), m_rare ? m_rare->madeFromPaths : noPaths);
}

bool PreparedClip::matches(const QString &preparedQuery) const
{
    if (preparedQuery.isEmpty())
        return true;
    const QString *text = composedText();
    return (m_searchTitle && m_rare && ClipSearch::containsFolded(m_rare->title, preparedQuery))
        || (text && ClipSearch::containsFolded(*text, preparedQuery))
        || ClipSearch::containsFolded(composedSource(), preparedQuery);
}
