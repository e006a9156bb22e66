#pragma once

#include <QMetaType>

// Every command the status menu, the main menu and the hot keys can ask for. They all
// arrive at CommandRouter; runPrompt and copyRecent carry an argument (a template id,
// a clip id), the others none.
enum class AppCommand {
    convert,
    plainText,
    table,
    cleanClipboardURL,
    splitClipboardWords,
    aiSummarize,
    aiTranslate,
    aiPolish,
    runPrompt,
    exportCurrentWord,
    exportCurrentPDF,
    exportCurrentExcel,
    exportCurrentHTML,
    exportCurrentSVG,
    exportCurrentXMind,
    exportCurrentImage,
    previewCurrentHTML,
    previewCurrentSVG,
    recognizeImageTable,
    pinStickyFromClipboard,
    saveToObsidian,
    toggleShelf,
    history,
    copyRecent,
    toggleRecording,
    settings,
    about,
    quit,
    // The main menu's Edit entries: they act on whichever text field has the keyboard.
    undo,
    cut,
    copy,
    paste,
    selectAll,
};

Q_DECLARE_METATYPE(AppCommand)
