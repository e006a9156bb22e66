/*
 * Builds one sound JSON record of each kind, spoils a single field in it and decodes it as a
 * one-element list. The stored… functions supply the records, with() swaps in the wrong value, and
 * decodedList() runs the list decoder over serialized bytes. A table pairs each spoiled field with
 * a checker made by keeps(), which answers with a description of the fault or with nothing. A
 * second test spoils identifying fields instead and expects the record to be counted as skipped.
 */
#include "clips/ClipGroup.h"
#include "clips/ClipItem.h"
#include "settings/PromptTemplate.h"
#include "settings/StickyNote.h"
#include "styles/ImageExportStyle.h"
#include "styles/ImageExportTemplateFile.h"
#include "support/JsonList.h"
#include "sync/Deletion.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <functional>

// Every kind of stored record, each with a field of another type than it should have
// (as a hand edit or an older tool leaves it): the record stays in its list, what the
// user wrote in it stays, the field reads as its default, and the list says it was
// kept with defaults so that the original is copied aside before it is written over.
namespace {

QJsonObject storedNote()
{
    StickyNote note;
    note.text = QStringLiteral("买牛奶 and eggs");
    // Set so that a default can be told from a stored value: when the case spoils this field with
    // "14", an empty fontSize shows that neither 16 nor 14 was read.
    note.fontSize = 16;
    note.bold = true;
    return note.toJson();
}

QJsonObject storedClip()
{
    ClipItem clip;
    clip.id = QUuid::createUuid();
    clip.kind = ClipItem::Kind::text;
    clip.text = QStringLiteral("买牛奶 and eggs");
    clip.source = QStringLiteral("Editor");
    clip.createdAt = QDateTime::currentDateTimeUtc();
    // Digested from the same UTF-8 text the clip holds, so that the only thing wrong with a test
    // record is the field its case spoils.
    clip.fingerprint = ClipItem::digest(clip.text->toUtf8());
    return clip.toJson();
}

QJsonObject storedGroup()
{
    ClipGroup group;
    group.id = QUuid::createUuid();
    group.name = QStringLiteral("买牛奶 and eggs");
    // Picked from the known symbols so that the untouched group decodes without defaults; the list
    // must not be empty.
    group.symbol = ClipGroup::symbols().back();
    return group.toJson();
}

QJsonObject storedPrompt()
{
    PromptTemplate prompt;
    prompt.id = QStringLiteral("custom-1");
    prompt.title = QStringLiteral("买牛奶 and eggs");
    prompt.prompt = QStringLiteral("Say it shorter");
    prompt.enabled = true;
    return prompt.toJson();
}

QJsonObject storedImageStyle()
{
    ImageExportTemplateFile file = ImageExportStyle::presets().first();
    file.id = QUuid::createUuid();
    file.name = QStringLiteral("买牛奶 and eggs");
    return file.toJson();
}

QJsonObject storedDeletion()
{
    Deletion deletion;
    deletion.id = QUuid::createUuid();
    deletion.at = QDateTime::currentDateTimeUtc();
    return deletion.toJson();
}

template <typename T>
JsonListDecoding<T> decodedList(const QJsonObject &record)
{
    return JsonList::decode<T>(QJsonDocument(QJsonArray{record}).toJson());
}

// Gives a copy of the object with the value at the end of the path replaced or added. The path
// needs at least one key, as first() is taken unchecked.
QJsonObject with(QJsonObject object, const QStringList &path, const QJsonValue &value)
{
    if (path.size() == 1) {
        object.insert(path.first(), value);
        return object;
    }
    // A nested object is read out as a copy, so the changed one has to be put back under its key.
    // For style, bodySize the inner call replaces bodySize and this insert stores the new style; a
    // missing or non-object step would start from an empty object.
    object.insert(path.first(), with(object.value(path.first()).toObject(), path.mid(1), value));
    return object;
}

struct Case {
    const char *kind;
    QStringList field;
    QJsonValue value;
    // Reads the list and says what is wrong with the record it kept, or nothing.
    std::function<std::optional<std::string>(const QJsonObject &, int *defaulted)> check;
};

// Wraps a test on the decoded item into the checker a Case stores, which hides T so that records
// of different types fit one table. The checks run in order because sound() needs the single item
// that the size check guarantees.
template <typename T>
std::function<std::optional<std::string>(const QJsonObject &, int *)> keeps(std::function<bool(const T &)> sound)
{
    return [sound](const QJsonObject &record, int *defaulted) -> std::optional<std::string> {
        const JsonListDecoding<T> list = decodedList<T>(record);
        *defaulted = list.defaulted;
        if (list.items.size() != 1)
            return "the record was dropped: " + list.error.toStdString();
        if (!list.lossy())
            return std::string("the list does not ask for the original to be kept");
        if (!sound(list.items.first()))
            return std::string("the record lost what was written in it");
        return std::nullopt;
    };
}

} // namespace

TEST(MistypedFields, CostOnlyTheFieldInEveryKindOfRecord)
{
    const QString words = QStringLiteral("买牛奶 and eggs");
    const auto note = keeps<StickyNote>([&](const StickyNote &n) { return n.text == words && n.bold == true; });
    const auto noteDefaults = keeps<StickyNote>([&](const StickyNote &n) {
        return n.text == words && !n.fontSize && n.bold == true;
    });
    // The stored clip is never pinned, so !c.pinned holds for every clip row; in the row that
    // stores the string "true" it shows that the string was not taken for a pin.
    const auto clip = keeps<ClipItem>([&](const ClipItem &c) { return c.text == words && !c.pinned; });
    const auto group = keeps<ClipGroup>([&](const ClipGroup &g) { return g.name == words; });
    const auto prompt = keeps<PromptTemplate>([&](const PromptTemplate &p) {
        return p.title == words && p.prompt == QStringLiteral("Say it shorter");
    });
    const auto imageStyle = keeps<ImageExportTemplateFile>([&](const ImageExportTemplateFile &f) {
        return f.name == words;
    });
    // A deletion holds no words of the user, so being kept and reported as lossy is all there is
    // to check.
    const auto deletion = keeps<Deletion>([](const Deletion &) { return true; });

    // One spoiled field per row, which is why each is expected to count exactly one default. The
    // checkers hold words by reference, so the table must not outlive this test body.
    const Case cases[] = {
        {"note", {QStringLiteral("fontSize")}, QStringLiteral("14"), noteDefaults},
        {"note", {QStringLiteral("colorIndex")}, 1.5, note},
        {"note", {QStringLiteral("italic")}, QStringLiteral("yes"), note},
        {"note", {QStringLiteral("frame")}, QJsonArray{1, 2}, note},
        {"note", {QStringLiteral("id")}, 42, note},
        {"note", {QStringLiteral("createdAt")}, QStringLiteral("today"), note},
        {"clip", {QStringLiteral("pinned")}, QStringLiteral("true"), clip},
        {"clip", {QStringLiteral("favorite")}, 1, clip},
        {"clip", {QStringLiteral("originalHTML")}, 5, clip},
        {"clip", {QStringLiteral("groupID")}, true, clip},
        {"group", {QStringLiteral("symbol")}, 3, group},
        {"group", {QStringLiteral("color")}, QStringLiteral("ultraviolet"), group},
        {"prompt", {QStringLiteral("enabled")}, QStringLiteral("on"), prompt},
        {"prompt", {QStringLiteral("icon")}, false, prompt},
        {"image style", {QStringLiteral("style"), QStringLiteral("bodySize")}, QStringLiteral("18"), imageStyle},
        {"image style", {QStringLiteral("style"), QStringLiteral("pageLines")}, 0, imageStyle},
        {"deletion", {QStringLiteral("fingerprint")}, 5, deletion},
    };
    // Must stay in the same order as kinds: "prompt" is found at 3, which picks storedPrompt here.
    // A row whose kind is not listed would give index 6, past the end.
    const std::function<QJsonObject()> stored[] = {storedNote, storedClip, storedGroup, storedPrompt,
                                                   storedImageStyle, storedDeletion};
    const char *kinds[] = {"note", "clip", "group", "prompt", "image style", "deletion"};
    for (const Case &c : cases) {
        const auto index = std::find_if(std::begin(kinds), std::end(kinds),
                                        [&](const char *k) { return std::string(k) == c.kind; }) - std::begin(kinds);
        int defaulted = 0;
        const std::optional<std::string> fault = c.check(with(stored[index](), c.field, c.value), &defaulted);
        // The streamed part is evaluated only when the expectation fails, so fault is dereferenced
        // only when it holds a message.
        EXPECT_FALSE(fault.has_value()) << c.kind << " " << c.field.join(u'.').toStdString() << ": " << *fault;
        EXPECT_EQ(defaulted, 1) << c.kind << " " << c.field.join(u'.').toStdString();
    }
    // Sound records read without a note.
    EXPECT_FALSE(decodedList<StickyNote>(storedNote()).lossy());
    // Without these, a decoder that called every list lossy would still pass that part of the
    // table above.
    EXPECT_FALSE(decodedList<ClipItem>(storedClip()).lossy());
    EXPECT_FALSE(decodedList<ClipGroup>(storedGroup()).lossy());
    EXPECT_FALSE(decodedList<PromptTemplate>(storedPrompt()).lossy());
    EXPECT_FALSE(decodedList<ImageExportTemplateFile>(storedImageStyle()).lossy());
    EXPECT_FALSE(decodedList<Deletion>(storedDeletion()).lossy());
}

// What makes the record itself cannot be defaulted: a clip without an id it can be
// known by, a deletion of no clip in particular.
TEST(MistypedFields, IdentityStillRefusesTheRecord)
{
    EXPECT_EQ(decodedList<ClipItem>(with(storedClip(), {QStringLiteral("id")}, 5)).skipped, 1);
    EXPECT_EQ(decodedList<ClipItem>(with(storedClip(), {QStringLiteral("kind")}, 5)).skipped, 1);
    // A string this time, but not one that reads as a UUID: the right JSON type alone does not
    // make an id.
    EXPECT_EQ(decodedList<ClipGroup>(with(storedGroup(), {QStringLiteral("id")}, QStringLiteral("x"))).skipped, 1);
    EXPECT_EQ(decodedList<Deletion>(with(storedDeletion(), {QStringLiteral("id")}, 5)).skipped, 1);
}
