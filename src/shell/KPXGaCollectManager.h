#pragma once

#include <QString>

#include <optional>

// The vocabulary of the older analytics catalogue: the labels its events use for states, load
// sources, tools and value classes. Nothing reports through the catalogue itself (features call
// GaCollectManager::sendCollect directly), so only the words are kept, for any feature that reports
// one of these facts.
class KPXGaCollectManager
{
public:
    KPXGaCollectManager() = delete;

    // 1 "Success", 2 "Failed", 3 "Cancel", anything else "Start" (conversions and loads alike).
    static QString getLabelFromState(int state);
    // 1 "Floder", 2 "MobileDevice", 3 "Camcorder", 4 "DvdDisc", 5 "DvdFloder", 6 "IFO",
    // 7 "MediaBrowers", 8 "ISO", anything else "Files".
    static QString loadSourceLabel(int from);
    // 1 "Burn", 2 "Transfer", 3 "DVDCopy", anything else "Converter".
    static QString loadModuleLabel(int module);
    // 4 "DvdDisc", 6 "IFO", 8 "ISO", anything else "DvdFloder".
    static QString dvdTypeLabel(int type);
    // One tool bit to its action; empty for anything but a single known bit.
    static std::optional<QString> toolBoxAction(int tool);
    // "Edit" for an edit list, else "Convert".
    static QString listCategory(bool isEditList);
    // Recording length classes (milliseconds), audio and video bit-rate classes (bits per second).
    static QString recordTimeLabel(qint64 milliseconds);
    static QString audioBitrateLabel(qint64 bitsPerSecond);
    static QString videoBitrateLabel(qint64 bitsPerSecond);
    // "0~20", "21~30" ... "101~110" by tens of percent; empty above 110 %.
    static std::optional<QString> compressPercentLabel(int percent);
};
