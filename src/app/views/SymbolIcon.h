#pragma once

#include <QIcon>
#include <QString>

// Icons named by the symbol names the interface descriptions use ("doc.on.doc",
// "trash", ...), taken from the desktop's icon theme under the matching
// freedesktop name. A symbol without a known match is looked up under its own name.
class SymbolIcon {
public:
    static QIcon icon(const QString &symbol);
    // The freedesktop icon name for a symbol, or the symbol itself.
    static QString themeName(const QString &symbol);
};
