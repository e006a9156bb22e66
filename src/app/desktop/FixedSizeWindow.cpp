#include "desktop/FixedSizeWindow.h"

Qt::WindowFlags FixedSizeWindow::flags(Qt::WindowType type)
{
    // Without CustomizeWindowHint Qt asks the window manager for every decoration.
    return type | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
}
