#pragma once

#include <QString>

#include <optional>

// Why a file could not be read or written, in the program's own words and in the
// interface language. The system's own texts ("No space left on device", "Not a
// directory") are English under every interface language, and after a failed
// QSaveFile::commit() Qt often has none left but "Unknown error"; the writers of
// this folder keep the error number of the step that failed and say it with these
// words, and so does anything else that shows a file error to the user (the history
// window's persistence banner, export notices).
//
// Pure functions; the words are looked up under the translation context "Vastel".
class FileErrorText {
public:
    // The words for a system error number (errno) of a file operation. Numbers
    // without words of their own are named with the system's text.
    static QString fromErrno(int code);
    // The words of our own for the number, or none where only the system's text would
    // name it.
    static std::optional<QString> ownWords(int code);
    // A path that names a folder, a pipe or a device where a file is read.
    static QString notARegularFile();
    // A file larger than the reader accepts.
    static QString tooLarge();
};
