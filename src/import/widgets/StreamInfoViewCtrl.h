#pragma once

#include "MediaInfomationText.h"
#include "ObserverToken.h"

#include <QList>
#include <QWidget>

class BackgroundView;
class QLabel;
struct ZQStreamInfo;

// One stream's panel of the media-information window: a divider along its top, the title
// ("Audio Stream#2") and a label and a value per property of the stream's kind. The kinds differ only
// in their lines and heights; VideoStreamInfoViewCtrl, AudioStreamInfoViewCtrl and
// SubtitleStreamInfoViewCtrl fix the kind.
class StreamInfoViewCtrl : public QWidget
{
    Q_OBJECT
public:
    StreamInfoViewCtrl(MediaInfomationText::StreamKind kind, QWidget *parent = nullptr);

    MediaInfomationText::StreamKind kind() const { return m_kind; }
    // Zero-based position of the stream among those of its kind; sets the title.
    void setStreamInfoIndex(int index);
    void setStreamInfo(const ZQStreamInfo &stream);
    // The panel as text: its title line, then "label value" per line.
    QString getStreamInfo() const;

    QString title() const;
    // The lines as shown (label and value texts).
    QList<MediaInfomationText::Line> shownLines() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyTheme();

    MediaInfomationText::StreamKind m_kind;
    BackgroundView *m_splitLine1 = nullptr;
    QLabel *m_streamLabel = nullptr;
    QList<QLabel *> m_labels;
    QList<QLabel *> m_values;
    ObserverToken m_themeObserver;
};
