#pragma once

#include <QString>
#include <QtGlobal>

#include <array>
#include <variant>

// A clip's fingerprint, as de-duplication and sync compare it: the SHA-256 of its
// content written as 64 lower-case hexadecimal digits, the form every clip builder
// makes. That form is held as its 32 bytes: a history holds tens of thousands of clips,
// and as text each fingerprint took a heap block five times that size. Any other text a
// file holds in its place is kept as it stands and written back unchanged.
class ClipFingerprint {
public:
    ClipFingerprint() = default;
    // Implicit: a fingerprint stands for its text wherever one is assigned or compared.
    ClipFingerprint(const QString &text); // NOLINT(google-explicit-constructor)

    QString toString() const;
    bool isEmpty() const;

    friend bool operator==(const ClipFingerprint &a, const ClipFingerprint &b) { return a.m_value == b.m_value; }
    friend size_t qHash(const ClipFingerprint &fingerprint, size_t seed);

private:
    using Digest = std::array<quint8, 32>;
    std::variant<QString, Digest> m_value;
};
