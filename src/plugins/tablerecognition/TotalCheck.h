#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// A total row held against the figures above it. Both readers may agree on a digit drawn
// small ("¥6,860.66" for ¥6,800.00 read alike), and then nothing in the cell doubts it;
// but where a row is labelled as a total ("合计", "Total") and a column's figures above
// it are all read, their sum is a second reading of each of them. A column that does not
// add up by one digit read as another that small figures are drawn like (0 and 6 or 8,
// 3 and 8, 5 and 6, 1 and 7, ...) holds that misreading in one of the cells such a change
// would put right: those cells are doubted. Values are never changed: which cell is wrong
// the sum cannot tell. A column that misses by anything else (a balance's last value, a
// ratio, an average, a total over rows not shown) is no sum, and doubts nothing.
class TotalCheck {
public:
    // Whether a row's first text labels it as a total ("合计", "总计", "小计", "Total",
    // "Sum", "Gesamt").
    static bool labelsTotal(const QString &text);
    // The cells of `rows` (a table's texts by row and column, empty where none) in doubt
    // for a total that misses its figures by one look-alike digit.
    static QList<QList<bool>> doubted(const QList<QStringList> &rows);

    // How many cells a miss may be put right by, at most, for it to be one misreading:
    // a miss many cells could explain tells nothing (a total rounded on its own).
    static constexpr int mostExplaining = 3;
};
