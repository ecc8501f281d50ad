#pragma once

#include <QString>

class IM_MediaItem;

// The texts of a conversion row's source and target boxes, worked out from its item, and the row's
// merge lock images. Pure: nothing here touches a widget, so a row widget only copies these values
// onto its labels.
//
// A value the row cannot show reads "--" and its label's icon is hidden (the *Shown flags).
struct MediaItemDetails
{
    static inline const QString kNone = QStringLiteral("--");

    QString srcResolution = kNone;
    bool srcResolutionShown = false;
    QString srcFormat;
    QString srcSize;
    QString srcTime;
    QString dstResolution = kNone;
    bool dstResolutionShown = false;
    QString dstFormat = kNone;
    QString dstSize;
    QString dstTime;
    bool metadataEnabled = false;
    bool compressEnabled = false;

    // The details of an item. In hardware mode the source resolution is the stored size of the video
    // (what the accelerated encoder reads) and the target size follows the source's size over the kept
    // time; otherwise the estimate of the output format. A merged row never offers compression.
    static MediaItemDetails fromItem(const IM_MediaItem &item, bool hardwareMode, bool merged);

    // The source format of a path: its extension in upper case, cut before its first ":"; a DVD's
    // "IFO" reads "VOB". Empty without an extension.
    static QString sourceFormat(const QString &path);
    // A resolution text as shown: "--" for a null, empty or "0*0" text.
    static QString shownResolution(const QString &text);
    // The hardware-mode target size: the source size times the kept length over the whole length,
    // cut to whole bytes; the whole source size for an item without length.
    static qint64 hardwareTargetSize(qint64 sourceSize, double trimLength, double length);

    // The lock images of a merged row: the lower one links the row to the next, the upper one to the
    // previous. Row types: 0 first, 1 middle, 2 last, 3 the only row; other values show both.
    struct Locks
    {
        bool lower = false;
        bool upper = false;
        friend bool operator==(const Locks &, const Locks &) = default;
    };
    static Locks locks(bool merged, int rowType);
};
