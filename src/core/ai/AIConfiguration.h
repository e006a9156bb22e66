#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// Where one AI run goes and as whom: the chat-completions service as the user typed
// its address, the model and the key. Made by the caller for each run from the
// preferences and the secret store; nothing is trimmed or checked until a request is
// built from it.
struct AIConfiguration {
    // The service's versioned base ("https://host/v1") or its full
    // ".../chat/completions" address.
    QString baseURL;
    QString model;
    // May be empty: local servers often want none.
    QString apiKey;

    // The chat-completions address: the base trimmed, "https" (or plain "http" to the
    // loopback names localhost, 127.0.0.1 and ::1 only), a host, no user, password,
    // query or fragment (a bare "?" or "#" counts), trailing slashes dropped and
    // "/chat/completions" appended unless the path already ends in it. None when any of
    // this fails.
    std::optional<QUrl> endpoint() const;
};
