#pragma once

#include <QList>
#include <QString>

// One titled node of a mind-map outline.
struct MindNode {
    QString title;
    QList<MindNode> children;

    bool operator==(const MindNode &other) const = default;
};
