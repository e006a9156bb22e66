/*
 * Turns a failed sync pass into the sentence shown to the user, with the Chinese text itself
 * handed to Localization. The path goes through PathText first, and only the unreadable and
 * writeFailed cases also insert the reason.
 */
#include "sync/SyncError.h"

#include "settings/Localization.h"
#include "support/PathText.h"

QString SyncError::localizedDescription() const
{
    const QString shown = PathText::shown(file);
    switch (kind) {
    case Case::unreadable:
        return Localization::substitute(Localization::text("无法读取同步文件 %@（%@），未做任何改动。"), {shown, reason});
    case Case::damaged:
        return Localization::format("同步文件 %@ 已损坏，未做任何改动。删除它后，各台电脑会在下次同步时重新写入自己的历史。",
                                    shown);
    case Case::newerFormat:
        return Localization::format("同步文件 %@ 由更新版本的 Vastel 写入，未做任何改动。请先更新本机的 Vastel。", shown);
    case Case::tooLarge:
        return Localization::format("同步文件 %@ 超过 100 MB，未做任何改动。请在各台电脑的设置中减少历史数量或缩短保留时间，或删除较大的图片记录；下次同步时同步文件只保留仍有电脑保留的记录。", shown);
    // The only sentence without a placeholder: neither the path nor the reason is shown for it.
    case Case::mergedTooLarge:
        return Localization::text("合并后的历史超过 100 MB，没有写入同步文件。请在各台电脑的设置中减少历史数量或缩短保留时间，或删除较大的图片记录。");
    case Case::writeFailed:
        return Localization::substitute(Localization::text("无法写入同步文件 %@（%@）。"), {shown, reason});
    case Case::keptChanging:
        return Localization::format("同步文件 %@ 一再被其他程序改动，这次没有写入，稍后会再试。", shown);
    case Case::folderMissing:
        return Localization::format("找不到 %@，未做任何改动。如果同步文件夹在网络共享或外接磁盘上，请先挂载它；要在这个文件夹里重新开始同步，请在设置中重新选择它。",
                                    shown);
    }
    // Reached only if kind holds a value outside its enumerators, since every case above returns.
    return {};
}
