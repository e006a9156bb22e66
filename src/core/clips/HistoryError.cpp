/*
 * Words a history error in the interface language.
 */
#include "clips/HistoryError.h"

#include "settings/Localization.h"

QString localizedDescription(HistoryError error)
{
    switch (error) {
    case HistoryError::tooLarge:
        return Localization::text("历史文件超出读取大小限制。");
    }
    // Null string for values outside the enum.
    return {};
}
