#pragma once

#include "EditRecords.h"
#include "IM_MediaItem.h"

#include <QObject>
#include <QRect>
#include <QSize>
#include <QString>

class IM_EffectPlayerDelegate;
class IM_EffectPlayerLoadDelegate;

// Plays one media item with every edit of its records applied (the output picture) and, when asked
// for at creation, the unedited picture beside it (the source picture), both in step.
//
// The edit operations write the item's records (EditRecords.h) and apply the change to the output at
// once; they do nothing without an item. Times are seconds. In trims play mode the player plays only
// the item's trim sections, laid end to end: "virtual" times are measured along them, "real" times
// are the source's own. Outside trims mode the whole item plays and virtual times are still mapped
// through the sections, so callers can ask either way.
//
// This class holds what every player shares (the item, the delegates, the record writes and the
// display geometry); a subclass does the playing (MpvEffectPlayer; a fake in the tests).
//
// Threads: main thread only. Reports arrive on the main thread, always after the call that caused
// them has returned.
class IM_EffectPlayer : public QObject
{
    Q_OBJECT
public:
    // Which picture a display question is about (getImageDisplayRegion).
    enum Picture { OutputPicture = 0, SourcePicture = 1 };

    // outputViewSize and sourceViewSize: the sizes of the views that show the pictures, in device
    // independent pixels. An empty source size means there is no source view.
    IM_EffectPlayer(const QSize &outputViewSize, const QSize &sourceViewSize, QObject *parent = nullptr);
    ~IM_EffectPlayer() override;

    // --- Delegates (not owned; see IM_EffectPlayerDelegate). The effect delegate receives the same
    // reports as the delegate; an object set as both is told once.
    void setDelegate(IM_EffectPlayerDelegate *delegate);
    IM_EffectPlayerDelegate *delegate() const { return m_delegate; }
    void setEffectDelegate(IM_EffectPlayerDelegate *delegate);
    IM_EffectPlayerDelegate *effectDelegate() const { return m_effectDelegate; }
    void setLoadDelegate(IM_EffectPlayerLoadDelegate *delegate);
    IM_EffectPlayerLoadDelegate *loadDelegate() const { return m_loadDelegate; }

    // --- Modes
    // Repeat: the item starts again at its end instead of stopping.
    virtual void setRepeatPlayMode(bool repeat) = 0;
    // Silent: the audio is muted (the picture still plays).
    virtual void setSilentMode(bool silent) = 0;
    // 3D preview is not offered by this player; the flag is kept for callers.
    void setBDisplay3DEffect(bool display) { m_display3D = display; }
    bool bDisplay3DEffect() const { return m_display3D; }

    // --- Item
    // Shows an item (null: none), stopped at its start. The item is shared, not copied: the edit
    // operations write into it.
    virtual void setMediaItem(IM_MediaItemPtr item) = 0;
    IM_MediaItemPtr mediaItem() const { return m_item; }
    virtual void setDecodeVideo(bool decodeVideo, bool decodeAudio) = 0;
    virtual void setTrimsPlayMode(bool trims) = 0;
    bool trimsPlayMode() const { return m_trimsPlayMode; }
    // The item's trim sections changed: play the new ones.
    virtual void updateTrimsInfo() = 0;

    // --- Transport
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void resume() = 0;
    virtual void stop() = 0;
    virtual bool isPlay() const = 0;
    virtual bool isStop() const = 0;
    virtual bool isPause() const = 0;
    // One frame forward or back; playback pauses.
    virtual void forward() = 0;
    virtual void backwark() = 0;
    // While set (the user drags a seek bar), seeks favour speed over precision.
    virtual void setSeeking(bool seeking) = 0;
    virtual void seekVirtualPlayTime(double seconds) = 0;
    virtual void seekRealPlayTime(double seconds) = 0;
    virtual double virtualProgressTime() const = 0;
    virtual double realProgressTime() const = 0;
    virtual double virtualLength() const = 0;
    virtual double length() const = 0;

    // --- Geometry. Rectangles are tagRECTs, origin top-left.
    // The crop rectangle in source pixels; clamped to the picture. A rectangle with nothing left
    // inside the picture is refused (false, nothing changed).
    bool setCropRect(const tagRECT &rect);
    // The watermark's place in output pixels; stored as fractions of the picture's area in the output
    // (watermarkArea), as the conversion reads it.
    bool setWatermarkRect(const tagRECT &rect);
    // Where the picture is drawn inside its view (0 output, 1 source), in view pixels: the picture
    // fitted into the view with its aspect ratio, centred. Empty without an item or a view.
    tagRECT getImageDisplayRegion(int picture) const;
    // The watermark's place in output pixels (a default place when none was set).
    tagRECT rcWatermarkRealRect() const;
    // Where the edited picture lies in the output picture (inside the bars the output size may add),
    // and the watermark text's size in output pixels: the same geometry the conversion uses.
    QRect watermarkArea() const;
    int watermarkTextPixels() const;
    void setCropRectViewMode(bool on) { m_cropRectViewMode = on; }
    bool cropRectViewMode() const { return m_cropRectViewMode; }
    void setWatermarkRectViewMode(bool on) { m_watermarkRectViewMode = on; }
    bool watermarkRectViewMode() const { return m_watermarkRectViewMode; }
    // The views tell the player when they change size.
    void setViewSize(int picture, const QSize &size);
    QSize viewSize(int picture) const { return picture == SourcePicture ? m_sourceViewSize : m_outputViewSize; }
    bool hasSourceView() const { return !m_sourceViewSize.isEmpty(); }
    // The pictures' sizes in pixels: the source's, and the output's as the item will be converted.
    QSize sourcePictureSize() const;
    QSize outputPictureSize() const;

    // --- Picture
    // The Crop tab's two turn buttons, named by their places there: the left one is "Rotate
    // Clockwise" (a quarter turn clockwise), the right one "Rotate Anticlockwise".
    void rotateLeft();
    void rotateRight();
    void flipHorizontal();
    void flipVertical();
    void resetRotation();
    // Image resize mode 0 to 5 (see the item); other values are ignored.
    void setDisplayResizeMethod(int mode);
    void setBrightness(int value);
    void setContrast(int value);
    void setSaturation(int value);
    void setVideoEnchance(bool enhance);
    void setDeintelaceStyle(int style);
    // The chosen video filter; false (nothing changed) when the GUID does not fit the record.
    bool setVideoEffectGUID(const QString &guid);

    // --- Watermark
    void setEnableWatermark(bool enable);
    // 0 none, 1 image, 2 text; other values are ignored.
    void setWatermarkType(int type);
    bool setWatermarkImagePath(const QString &path);
    // Percent, clamped to 0..100 (100 opaque).
    void setWatermarkOpacity(int percent);
    bool setTextContent(const QString &text);
    bool setTextFont(const QString &fontName);
    void setTextFontSize(int points);
    void setTextFontColor(const RGBCOLOR &color);

    // --- Subtitles (burnt into the output picture as the conversion will)
    // The embedded subtitle stream of a disc item; the same as setInternalSubtitleIndex here.
    void changeSubtitleStream(int index);
    // The embedded subtitle stream shown (-1 none); choosing one turns the external file off.
    void setInternalSubtitleIndex(int index);
    // The external file of the item's list shown (-1 none).
    void setExternalSubtitleIndex(int index);
    bool setExternalSubtitleFont(const QString &fontName);
    void setExternalSubtitleFontSize(int points);
    void setExternalSubtitleFontColor(const RGBCOLOR &color);
    // Transparency in percent (0 opaque, 100 invisible).
    void setExternalSubtitleTrans(int percent);
    // Height of the text above the bottom as a fraction of the picture (0..1).
    void setExternalSubtitleVerticalPositionPercent(double fraction);
    void resetExternelSubtitleYPosition();

    // --- Audio
    // Percent (100 unchanged); stored in the item's effect record.
    void setEffectVolume(int percent);
    // Plays the file instead of the item's audio. True when loading started: the load delegate is
    // told once when it ends. False (and no report) without an item or for a missing file.
    virtual bool changedAudioFile(const QString &path) = 0;
    virtual void clearAudioFile() = 0;

    // --- Snapshot: the output picture now shown, written to path. Format 1 is JPEG (the only one).
    // True when the picture was taken; the file is written in the background.
    virtual bool snapToFile(const QString &path, int format) = 0;

protected:
    // What an edit changed, for the subclass to apply.
    enum class Edit {
        Colour, // brightness, contrast or saturation (live values)
        Picture, // anything else that changes the output picture
        Volume,
    };
    virtual void applyEdit(Edit edit) = 0;

    void setItemMember(IM_MediaItemPtr item) { m_item = std::move(item); }
    void setTrimsPlayModeMember(bool trims) { m_trimsPlayMode = trims; }

    // Reports, queued to the main thread's event loop. Dropped when the player is gone by then.
    void reportStartPlay();
    void reportProgress();
    void reportStop();
    void reportLoad(const QString &error);

private:
    void report(void (IM_EffectPlayerDelegate::*message)(IM_EffectPlayer &));
    template<typename Delegate> void attach(Delegate *&slot, Delegate *delegate);
    bool stillAttached(const IM_EffectPlayerDelegate *delegate) const;
    bool stillAttached(const IM_EffectPlayerLoadDelegate *delegate) const;

    IM_MediaItemPtr m_item;
    IM_EffectPlayerDelegate *m_delegate = nullptr;
    IM_EffectPlayerDelegate *m_effectDelegate = nullptr;
    IM_EffectPlayerLoadDelegate *m_loadDelegate = nullptr;
    QSize m_outputViewSize;
    QSize m_sourceViewSize;
    bool m_trimsPlayMode = false;
    bool m_display3D = false;
    bool m_cropRectViewMode = false;
    bool m_watermarkRectViewMode = false;

    friend class IM_EffectPlayerDelegate;
    friend class IM_EffectPlayerLoadDelegate;
};
