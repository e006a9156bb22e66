#pragma once

#include <QString>

// Why a sync pass ended without merging, with the words the user reads after
// "同步失败：". `file` names the shared file, `reason` what the system or the reader
// said (already in the user's language, or empty).
class SyncError {
public:
    enum class Case {
        unreadable,   // the shared file exists but could not be read
        damaged,      // it does not decode as a sync file
        newerFormat,  // it was written by a newer version of the program
        tooLarge,     // it reaches the size limit
        mergedTooLarge, // the merged history would reach it
        writeFailed,  // the new file could not be written
        keptChanging, // another program replaced it before every one of our writes
        folderMissing, // the folder "Vastel" is gone from the sync folder (`file` names it)
    };

    Case kind = Case::damaged;
    QString file;
    QString reason;

    QString localizedDescription() const;
};
