#pragma once

#include <QHashFunctions>
#include <QString>

#include <array>
#include <optional>

// What the user sees, filters by and chooses to capture: a finer classification than
// the stored kind of a clip, derived from the kind, the text and file-name extensions.
// Used like an enumeration (CaptureType::link, switch over it), with its operations.
class CaptureType {
public:
    // Declaration order is the order in which capture types are listed everywhere.
    enum Case : quint8 { text, link, image, video, pdf, files, audio };

    constexpr CaptureType(Case value) : m_value(value) {}
    constexpr operator Case() const { return m_value; }

    static const std::array<CaptureType, 7> &allCases();
    // The stored string; also the identity of the capture type.
    QString rawValue() const;
    QString id() const { return rawValue(); }
    // Exactly the seven raw values, case-sensitively.
    static std::optional<CaptureType> fromRawValue(const QString &raw);
    // The localised display title ("PDF" is never translated).
    QString title() const;
    // The name of the symbol that stands for it in menus, lists and the sidebar.
    QString symbol() const;

    // Classifies one file by its name alone: the file is never opened, so a folder or
    // a missing file is classified by its name too.
    static CaptureType file(const QString &path);
    // Whether the text (trimmed) is one single http(s) link with a host or a mailto
    // link with an address.
    static bool isLink(const QString &text);

private:
    Case m_value;
};

inline size_t qHash(CaptureType type, size_t seed = 0) noexcept
{
    return ::qHash(int(CaptureType::Case(type)), seed);
}
