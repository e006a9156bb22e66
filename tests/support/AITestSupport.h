#pragma once

// The AI actions on a real clip store (fake clipboard and desktop, history in memory),
// an in-memory secret store and the scripted chat service of fake_chat_server.py.

#include "FakeChatServer.h"
#include "StoreTestSupport.h"
#include "aiactions/AICredentials.h"
#include "platform/fake/FakePasteboard.h"
#include "platform/fake/FakeSecretStore.h"
#include "platform/fake/FakeWorkspace.h"
#include "settings/UserDefaults.h"
#include "store/AppPreferences.h"
#include "store/ClipboardStore.h"
#include "store/ClipboardWriter.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPair>

namespace aitest {

inline QJsonObject chat(const QString &content, double delay = 0)
{
    QJsonObject answer{{QStringLiteral("status"), 200},
                       {QStringLiteral("chat"), QJsonObject{{QStringLiteral("content"), content}}}};
    if (delay > 0)
        answer.insert(QStringLiteral("delay"), delay);
    return answer;
}

inline QJsonObject status(int code)
{
    return QJsonObject{{QStringLiteral("status"), code}, {QStringLiteral("body"), QStringLiteral("{}")}};
}

inline QJsonObject hang()
{
    return QJsonObject{{QStringLiteral("hang"), true}};
}

using storetest::storedTextClip;

// The message of the system role in a recorded chat request, and of the user role.
inline QString message(const QJsonObject &request, const QString &role)
{
    const QJsonObject body = QJsonDocument::fromJson(FakeChatServer::body(request)).object();
    for (const QJsonValue &entry : body.value(QLatin1String("messages")).toArray()) {
        if (entry.toObject().value(QLatin1String("role")).toString() == role)
            return entry.toObject().value(QLatin1String("content")).toString();
    }
    return {};
}

struct Fixture {
    UserDefaults defaults;
    AppPreferences preferences{defaults};
    FakePasteboard pasteboard;
    FakeWorkspace workspace;
    ClipboardStore store{preferences, [](QString *) { return std::unique_ptr<HistoryStorage>(); }};
    ClipboardWriter clipboard{store, pasteboard, workspace};
    FakeSecretStore secrets;
    // Every notice: its text and whether it is an error.
    QList<QPair<QString, bool>> notices;

    Fixture()
    {
        store.onNotice = [this](const QString &message, bool isError) { notices.append({message, isError}); };
    }

    // AI switched on against the service, with this key in the secret store.
    void configure(const FakeChatServer &server, const QString &key = QStringLiteral("sk-test-key"))
    {
        preferences.setAiEnabled(true);
        preferences.setAiBaseURL(server.baseURL());
        preferences.setAiModel(QStringLiteral("test-model"));
        storeKey(key);
    }
    void storeKey(const QString &key)
    {
        secrets.write(AICredentials::service, AICredentials::account, key, nullptr, {});
    }
    QStringList noticeTexts() const
    {
        QStringList texts;
        for (const auto &notice : notices)
            texts.append(notice.first);
        return texts;
    }
};

} // namespace aitest
