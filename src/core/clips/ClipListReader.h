#pragma once

#include "clips/ClipItem.h"
#include "support/JsonList.h"

#include <QByteArray>

#include <functional>

// Reads the stored history, a JSON array of clips, in one forward pass (RapidJSON's
// event reader) without building a JSON tree: each clip is decoded as soon as its
// object closes, and Base64 data goes straight from the text to bytes.
//
// Whatever Qt's JSON reader accepted is read as it read it. Beyond that it loses less:
// a document cut short or broken keeps every complete clip before the damage (with
// `readable` false), and a string holding bytes that are not UTF-8 is read with
// U+FFFD in their place (counted in `repaired`). Where the fast reader cannot settle a
// document's meaning alone (syntax only Qt's reader tolerates, an escaped unpaired
// surrogate), Qt's reader decides.
//
// Pure; safe on any thread.
class ClipListReader {
public:
    // Nesting deeper than this is refused, as Qt's reader refuses it.
    static constexpr int maximumDepth = 1024;

    // Reads `json`. With `reread`, the pages of `json` that have been read are given
    // back to the system while reading goes on, so that the file and the clips made of
    // it are not held at once (its contents are lost); should Qt's reader have to
    // decide, `reread` supplies the bytes again.
    static JsonListDecoding<ClipItem> read(QByteArray json, const std::function<QByteArray()> &reread = {});
    // Reads the `size` bytes at `data`, which a NUL byte follows, in place (they are
    // changed), giving their pages back as reading goes on; `reread` supplies the bytes
    // again should Qt's reader have to decide.
    static JsonListDecoding<ClipItem> read(char *data, qsizetype size, const std::function<QByteArray()> &reread);

    // Gives every clip whose id an earlier clip of the list already holds a fresh one,
    // and answers how many were given one. Clips are found, selected and deleted by
    // id: two clips under one id would be listed twice and deleted together. The first
    // in the list (the newest) keeps the id its peers may know it by.
    static int renewRepeatedIds(QList<ClipItem> &items);

private:
    // The fast reader's answer, and whether Qt's reader must decide.
    struct InPlace {
        JsonListDecoding<ClipItem> result;
        bool askQt = false;
    };
    static InPlace readInPlace(char *data, qsizetype size, bool release);
};
