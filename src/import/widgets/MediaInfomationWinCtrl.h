#pragma once

#include "IM_MediaItem.h"
#include "ObserverToken.h"

#include <QDialog>
#include <QList>

class AudioStreamInfoViewCtrl;
class BackgroundView;
class MGHoverButton;
class MediaInfomationView;
class QLabel;
class QScrollArea;
class StreamInfoViewCtrl;
class SubtitleStreamInfoViewCtrl;
class VideoStreamInfoViewCtrl;

// "Information": the media information of one item of the conversion list. The general block (name,
// format, duration, bit rate, size, stream counts) sits above one panel per video, audio and subtitle
// stream; "Copy" puts everything on the clipboard as plain text. The window outlives one showing:
// each opening rebuilds the panels for its item, each closing removes them and lets the item go.
class MediaInfomationWinCtrl : public QDialog
{
    Q_OBJECT
public:
    explicit MediaInfomationWinCtrl(QWidget *parent = nullptr);
    ~MediaInfomationWinCtrl() override;

    // Shows the item's information and runs the window modally, centred on parentRect (screen
    // coordinates), or on the screen for an empty rectangle. Returns 0 once the window is closed.
    int runModalWithMediaItem(IM_MediaItemPtr item, const QRect &parentRect);

    void copyClick();
    void closeClick();
    void done(int result) override;

    // The text of the general block, and everything "Copy" puts on the clipboard.
    QString getBaseInfo() const;
    QString infoText() const;

    IM_MediaItemPtr mediaItem() const { return m_mediaItem; }
    MediaInfomationView *infoView() const { return m_infoView; }
    QWidget *baseView() const { return m_baseView; }
    const QList<VideoStreamInfoViewCtrl *> &videoPanels() const { return m_videoViewCtrlArr; }
    const QList<AudioStreamInfoViewCtrl *> &audioPanels() const { return m_audioViewCtrlArr; }
    const QList<SubtitleStreamInfoViewCtrl *> &subtitlePanels() const { return m_subtitleViewCtrlArr; }
    MGHoverButton *copyButton() const { return m_copyBtn; }
    MGHoverButton *closeButton() const { return m_closeBtn; }

private:
    void resetStreamsInfoViewsAndInfos();
    void resetBaseInfo(const IM_MediaItem &item);
    void clearStreamsInfoViews();
    QRect streamInfoFrameByStartY(int y, int fixedHeight) const;
    template<typename Panel> void addPanels(const QList<ZQStreamInfo> &streams, QList<Panel *> &panels, int &y);
    void applyTheme();

    QScrollArea *m_scrollView = nullptr;
    MediaInfomationView *m_infoView = nullptr;
    QWidget *m_baseView = nullptr;
    QList<QLabel *> m_baseLabels;
    QList<QLabel *> m_baseValues;
    BackgroundView *m_bottomBar = nullptr;
    MGHoverButton *m_closeBtn = nullptr;
    MGHoverButton *m_copyBtn = nullptr;
    QList<VideoStreamInfoViewCtrl *> m_videoViewCtrlArr;
    QList<AudioStreamInfoViewCtrl *> m_audioViewCtrlArr;
    QList<SubtitleStreamInfoViewCtrl *> m_subtitleViewCtrlArr;
    IM_MediaItemPtr m_mediaItem;
    ObserverToken m_themeObserver;
};
