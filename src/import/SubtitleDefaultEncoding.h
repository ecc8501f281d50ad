#pragma once

#include <QList>
#include <QString>

// The text encodings a subtitle file may be read with: a fixed list of 60, identified by the
// platform string-encoding numbers that are stored under the "SubtitleDefaultEncoding" user default
// and used as menu tags (-1 means "Automatic": the reader guesses).
//
// Each number maps to the character-set name iconv (and so FFmpeg's subtitle reader) knows. Not every
// system carries every converter: an encoding whose converter iconv cannot open is unavailable, shown
// disabled, and never handed to a reader.
class SubtitleDefaultEncoding
{
public:
    static constexpr int kAutomatic = -1;
    static constexpr const char *kUserDefaultsKey = "SubtitleDefaultEncoding";

    // One entry of an encoding menu.
    struct MenuEntry
    {
        QString title; // "Automatic" or the display name, through the string table
        int tag = kAutomatic; // the encoding number
        QString displayName; // the represented object: the untranslated display name ("" for Automatic)
        bool checked = false;
        bool enabled = true;
    };

    // The 60 encoding numbers in menu order.
    static const QList<int> &defaultEncodingList();
    // English display name ("Cyrillic (KOI8-R)"); empty for a number not in the list.
    static QString displayName(int number);
    // The iconv character-set name ("KOI8-R"); empty for -1 and numbers not in the list.
    static QString charsetName(int number);
    // Whether iconv can convert from the encoding on this system (cached after the first question).
    static bool isAvailable(int number);
    // The name a reader is given for a number: its character-set name when available, else empty
    // (let the reader guess).
    static QString readerEncodingName(int number);

    // The stored default (-1 when unset).
    static int current();
    static void setCurrent(int number);

    // An encoding menu: "Automatic" (tag -1), then one entry per number of the list in order. The
    // entry of `current` is ticked, "Automatic" when none is; unavailable encodings are disabled.
    static QList<MenuEntry> menuEntries(const QList<int> &numbers, int current);
};
