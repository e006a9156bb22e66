/*
 * Checks the exact Chinese message for three kinds of sync error, including how the file's path is
 * shortened or tidied within it.
 */
#include "sync/SyncError.h"

#include "TestEnvironment.h"

#include <gtest/gtest.h>

// The shared file is named as every path is shown: "~/…" under the home folder.
TEST(SyncError, NamesTheSharedFileAsPathsAreShown)
{
    const QString underHome = TestEnvironment::home() + QStringLiteral("/Nextcloud/Vastel/history.json");
    struct Case { SyncError::Case kind; QString file; const char *expected; };
    const Case cases[] = {
        {SyncError::Case::damaged, underHome,
         "同步文件 ~/Nextcloud/Vastel/history.json 已损坏，未做任何改动。删除它后，各台电脑会在下次同步时重新写入自己的历史。"},
        {SyncError::Case::writeFailed, underHome, "无法写入同步文件 ~/Nextcloud/Vastel/history.json（磁盘是只读的）。"},
        {SyncError::Case::tooLarge, QStringLiteral("/media/usb//Vastel/history.json"),
         "同步文件 /media/usb/Vastel/history.json 超过 100 MB，未做任何改动。请在各台电脑的设置中减少历史数量或缩短保留时间，或删除较大的图片记录；下次同步时同步文件只保留仍有电脑保留的记录。"},
    };
    for (const Case &c : cases) {
        // Every case gets the same detail, yet only the writeFailed text is expected to show it.
        // The tooLarge path lies outside home: it keeps its full form, with the doubled slash
        // reduced to one.
        const SyncError error{c.kind, c.file, QStringLiteral("磁盘是只读的")};
        EXPECT_EQ(error.localizedDescription(), QString::fromUtf8(c.expected));
    }
}
