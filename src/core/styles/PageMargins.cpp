/*
 * Holds four page margins and converts them to and from JSON without limiting their values, so a
 * negative margin survives a round trip.
 */
#include "styles/PageMargins.h"

#include "support/JsonFields.h"

#include <cmath>

using namespace Qt::StringLiterals;

PageMargins::PageMargins()
    : PageMargins(2.54, 2.54, 3.18, 3.18)
{
}

// All four parameters are doubles taken by position, so a swapped pair compiles silently; fromJson
// passes them in this same order.
PageMargins::PageMargins(double top, double bottom, double left, double right)
    : top(top)
    , bottom(bottom)
    , left(left)
    , right(right)
{
}

std::optional<QJsonObject> PageMargins::toJson() const
{
    // One infinite or NaN margin refuses the whole object, so a caller never gets a partly written
    // set.
    for (double value : {top, bottom, left, right}) {
        if (!std::isfinite(value))
            return std::nullopt;
    }
    return QJsonObject {
        {QStringLiteral("top"), top},
        {QStringLiteral("bottom"), bottom},
        {QStringLiteral("left"), left},
        {QStringLiteral("right"), right},
    };
}

std::optional<PageMargins> PageMargins::fromJson(const QJsonValue &value, QString *error)
{
    JsonFields fields(value);
    // What a value of another type falls back to.
    const PageMargins standard;
    const double top = fields.number("top"_L1, standard.top);
    const double bottom = fields.number("bottom"_L1, standard.bottom);
    const double left = fields.number("left"_L1, standard.left);
    const double right = fields.number("right"_L1, standard.right);
    if (!fields.finish(error))
        return std::nullopt;
    return PageMargins(top, bottom, left, right);
}
