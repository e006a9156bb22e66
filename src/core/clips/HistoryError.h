#pragma once

#include <QString>

// Why the history file was not read.
enum class HistoryError {
    tooLarge, // the file reaches the read limit
};

QString localizedDescription(HistoryError error);
