#pragma once

// The clothesline shelf, as the commands drive it.
class ShelfTarget {
public:
    virtual ~ShelfTarget() = default;
    virtual bool isVisible() const = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
};
