#pragma once

#include "tables/RecognizedTable.h"

// A recognised table made one a workbook can hold, so that what was read is saved rather
// than refused: where the layout gave two cells the same grid position (a merged cell
// reaching into a neighbour), the later cell gives up the positions taken, and one with
// no position left adds its text to the cell at its first one, which is then marked for
// the user to check. A table already sound is left as it is.
struct SoundTable {
    static void make(RecognizedTable &table);
};
