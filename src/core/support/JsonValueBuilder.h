#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>
#include <vector>

// Builds one JSON value from a streaming reader's events, so that a value a reader does
// not know (a key written by a newer version) can be kept as it was and written back.
// Feed the events of exactly one value; take() gives it once it is complete.
class JsonValueBuilder {
public:
    bool building() const { return !m_levels.empty(); }

    void scalar(const QJsonValue &value) { add(value); }
    void key(const QString &name)
    {
        if (!m_levels.empty())
            m_levels.back().key = name;
    }
    void open(bool object) { m_levels.push_back(Level{object, {}, {}, {}}); }
    void close()
    {
        if (m_levels.empty())
            return;
        Level level = std::move(m_levels.back());
        m_levels.pop_back();
        add(level.object ? QJsonValue(level.members) : QJsonValue(level.elements));
    }

    // The finished value; none while it is still open or when nothing was fed.
    std::optional<QJsonValue> take()
    {
        std::optional<QJsonValue> done = std::move(m_done);
        m_done.reset();
        return done;
    }

private:
    struct Level {
        bool object = false;
        QJsonObject members;
        QJsonArray elements;
        QString key;
    };

    void add(const QJsonValue &value)
    {
        if (m_levels.empty()) {
            m_done = value;
            return;
        }
        Level &level = m_levels.back();
        if (level.object)
            level.members.insert(level.key, value);
        else
            level.elements.append(value);
    }

    std::vector<Level> m_levels;
    std::optional<QJsonValue> m_done;
};
