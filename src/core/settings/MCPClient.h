#pragma once

#include "support/Clock.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QUuid>

#include <optional>

// One agent tool registered with the local MCP server. The bearer token the tool
// presents is never kept: the record holds its SHA-256 digest, and matches() compares
// digests in constant time, so the preferences file gives nobody a usable token.
struct MCPClient {
    QUuid id;
    // The agent tool: "claudeCode", "claudeDesktop", "codex", "cursor", "workBuddy" or
    // "other".
    QString kind;
    // The tool's display name.
    QString name;
    // SHA-256 of the token's UTF-8 bytes (32 bytes).
    QByteArray tokenDigest;
    QDateTime connectedAt;

    bool operator==(const MCPClient &other) const = default;

    // A new registration (new id) for `token`, connected now unless told otherwise.
    static MCPClient make(const QString &kind, const QString &name, const QString &token,
                          const QDateTime &connectedAt = Clock::now());
    static QByteArray digest(const QString &token);

    // Whether `token` is this client's token. An empty token never matches, and neither
    // does anything against a record without a digest.
    bool matches(const QString &token) const;

    // {"id": upper-case UUID, "kind", "name", "tokenSHA256": 64 lower-case hex digits,
    //  "connectedAt": seconds since 2001-01-01}.
    QJsonObject toJson() const;
    // All five members are required. A record written before tokens were hashed holds
    // the plain "token" instead of "tokenSHA256": it is read as that token's digest
    // (holdsPlainToken() tells the caller to rewrite the list without it).
    static std::optional<MCPClient> fromJson(const QJsonObject &object, QString *error = nullptr);
    static bool holdsPlainToken(const QJsonObject &object);
};
