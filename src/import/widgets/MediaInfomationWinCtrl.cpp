/*
 * Builds a fixed-size modal dialog that lists a media item's properties in a scrolled column, with
 * Copy and Close in a bar below. The constructor creates the general rows once; each run stores
 * the item, fills those rows, rebuilds the stream panels and then blocks in exec(). All panels
 * live in three lists, one per stream kind, which drive layout, copying and deletion alike. Copied
 * text is read back from the labels, so it matches what is on screen. However the dialog is
 * closed, done() drops the panels and the item, leaving the window ready for another run.
 */
#include "MediaInfomationWinCtrl.h"

#include "AudioStreamInfoViewCtrl.h"
#include "BackgroundView.h"
#include "Localizer.h"
#include "MGHoverButton.h"
#include "MediaInfoLook.h"
#include "MediaInfomationText.h"
#include "MediaInfomationView.h"
#include "SubtitleStreamInfoViewCtrl.h"
#include "TextFieldColours.h"
#include "ThemeColor.h"
#include "VideoStreamInfoViewCtrl.h"
#include "WidgetHelpers.h"
#include "ZQProgramInfo.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>

using MediaInfomationText::Line;

namespace {

constexpr int kBaseRows = 8;
// 20 above the rows, 8 rows of 24 and 16 below give 228. The rows are placed from top 20 in the
// constructor, so the two values 20 have to stay equal.
constexpr int kBaseHeight = 20 + kBaseRows * MediaInfoLook::kRowHeight + 16;
constexpr int kBarHeight = 56;
constexpr int kScrollHeight = 480;

} // namespace

MediaInfomationWinCtrl::MediaInfomationWinCtrl(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(Localizer::string(QStringLiteral("Information")));
    const int scrollBar = style() ? style()->pixelMetric(QStyle::PM_ScrollBarExtent) : 14;
    // The content keeps its full 460 beside a vertical scroll bar: with an extent of 14 the window
    // is 460 + 14 + 2 = 476 wide and 480 + 56 = 536 high.
    setFixedSize(MediaInfoLook::kContentWidth + scrollBar + 2, kScrollHeight + kBarHeight);

    m_scrollView = new QScrollArea(this);
    m_scrollView->setFrameShape(QFrame::NoFrame);
    m_scrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollView->setGeometry(0, 0, width(), kScrollHeight);
    m_infoView = new MediaInfomationView;
    m_infoView->resize(MediaInfoLook::kContentWidth, kBaseHeight);
    m_scrollView->setWidget(m_infoView);
    // The scroll area leaves the content's size alone, so resetStreamsInfoViewsAndInfos has to set
    // the height itself whenever the panels change.
    m_scrollView->setWidgetResizable(false);

    m_baseView = new QWidget(m_infoView);
    m_baseView->setGeometry(0, 0, MediaInfoLook::kContentWidth, kBaseHeight);
    // An empty item supplies the label texts. The number of rows is fixed here for the window's
    // whole life; later runs replace only the values.
    const QList<Line> lines = MediaInfomationText::baseLines(IM_MediaItem());
    for (const Line &line : lines) {
        m_baseLabels << new QLabel(line.label, m_baseView);
        auto *value = new QLabel(m_baseView);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        m_baseValues << value;
    }
    MediaInfoLook::layoutRows(m_baseLabels, m_baseValues, 20, MediaInfoLook::kContentWidth);

    m_bottomBar = new BackgroundView(this);
    m_bottomBar->setGeometry(0, kScrollHeight, width(), kBarHeight);
    m_copyBtn = new MGHoverButton(m_bottomBar);
    m_closeBtn = new MGHoverButton(m_bottomBar);
    m_copyBtn->setTitle(Localizer::string(QStringLiteral("Copy")));
    m_closeBtn->setTitle(Localizer::string(QStringLiteral("Close")));
    m_copyBtn->setButtonDisplayType(2);
    m_closeBtn->setButtonDisplayType(3);
    // The buttons are centred in the bar at y = (56 - 30) / 2 = 13 and placed from the right edge:
    // in a window 476 wide, Close starts at 476 - 20 - 90 = 366 and Copy at 366 - 10 - 90 = 266.
    const int buttonWidth = 90, buttonHeight = 30, y = (kBarHeight - buttonHeight) / 2;
    m_closeBtn->setGeometry(width() - MediaInfoLook::kMargin - buttonWidth, y, buttonWidth, buttonHeight);
    m_copyBtn->setGeometry(m_closeBtn->x() - 10 - buttonWidth, y, buttonWidth, buttonHeight);
    connect(m_copyBtn, &QAbstractButton::clicked, this, &MediaInfomationWinCtrl::copyClick);
    connect(m_closeBtn, &QAbstractButton::clicked, this, &MediaInfomationWinCtrl::closeClick);

    applyTheme();
    // Registered last, because applyTheme uses the content view, the bar and the labels without
    // checking that they exist.
    m_themeObserver = TextFieldColours::onThemeChange([this] { applyTheme(); });
}

MediaInfomationWinCtrl::~MediaInfomationWinCtrl()
{
    // Deletes the panels while the content view that parents them still exists; the child widgets
    // themselves go later, in QWidget's destructor.
    clearStreamsInfoViews();
}

void MediaInfomationWinCtrl::applyTheme()
{
    // The palette's Window colour is painted only because auto-fill is switched on below. Stream
    // panels are left out here, since each of them watches the theme itself.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, ThemeColor::windowBackgroundColor());
    setPalette(palette);
    setAutoFillBackground(true);
    m_infoView->setBackgroundColor(ThemeColor::windowBackgroundColor());
    m_bottomBar->setBackgroundColor(ThemeColor::windowBackgroundColor());
    m_bottomBar->setBoundsLineColorDisplay(ThemeColor::splitterLineColor(), false);
    for (QLabel *label : std::as_const(m_baseLabels))
        MediaInfoLook::setTextColour(*label);
    for (QLabel *value : std::as_const(m_baseValues))
        MediaInfoLook::setTextColour(*value);
}

int MediaInfomationWinCtrl::runModalWithMediaItem(IM_MediaItemPtr item, const QRect &parentRect)
{
    // The window's frame is known once its platform window exists.
    winId();
    WidgetHelpers::moveWindowToCenter(this, parentRect);
    // Has to come before the reset, which reads the item from m_mediaItem. A null pointer is
    // accepted and shows the values of an empty item.
    m_mediaItem = std::move(item);
    resetStreamsInfoViewsAndInfos();
    // The window is reused, so without this it would open at the scroll position left by the
    // previous item.
    m_scrollView->verticalScrollBar()->setValue(0);
    raise();
    // Blocks until done() has run. By then the panels are deleted and m_mediaItem is null, so a
    // caller cannot read them after the return.
    return exec();
}

void MediaInfomationWinCtrl::resetBaseInfo(const IM_MediaItem &item)
{
    const QList<Line> lines = MediaInfomationText::baseLines(item);
    // Bounded by both lists: surplus lines are dropped, and values without a line keep their
    // previous text. The labels stay as the constructor set them.
    for (qsizetype i = 0; i < lines.size() && i < m_baseValues.size(); ++i)
        m_baseValues[i]->setText(lines[i].value);
}

QRect MediaInfomationWinCtrl::streamInfoFrameByStartY(int y, int fixedHeight) const
{
    return QRect(0, y, m_baseView->width(), fixedHeight);
}

template<typename Panel>
void MediaInfomationWinCtrl::addPanels(const QList<ZQStreamInfo> &streams, QList<Panel *> &panels, int &y)
{
    // Stacks one panel per stream from y downwards and leaves y just below the last one, so the
    // next kind continues there. An empty list leaves y unchanged.
    for (qsizetype i = 0; i < streams.size(); ++i) {
        auto *panel = new Panel(m_infoView);
        panel->setGeometry(streamInfoFrameByStartY(y, MediaInfomationText::panelHeight(panel->kind())));
        panels << panel;
        // The index restarts at 0 for each kind, because every call gets the streams of one kind
        // only.
        panel->setStreamInfoIndex(int(i));
        panel->setStreamInfo(streams[i]);
        // Qt does not show a child by itself when it is added to a parent that is already visible.
        panel->show();
        // QRect::bottom() is top + height - 1, hence the + 1: a panel 100 high at y 228 has its
        // bottom at 327, and the next one starts at 328.
        y = panel->geometry().bottom() + 1;
    }
}

void MediaInfomationWinCtrl::resetStreamsInfoViewsAndInfos()
{
    // addPanels only appends, so the old panels have to go first or they would stay listed and be
    // copied along with the new ones.
    clearStreamsInfoViews();
    // Stands in when there is no item, as noProgram does below when the item has no program
    // information. Both are named locals, so the references to them hold until the end of the
    // method.
    const IM_MediaItem empty;
    const IM_MediaItem &item = m_mediaItem ? *m_mediaItem : empty;
    resetBaseInfo(item);

    const ZQProgramInfo noProgram;
    const ZQProgramInfo &program = item.programInfo() ? *item.programInfo() : noProgram;
    using MediaInfomationText::StreamKind;
    // Must equal the space addPanels will use; both take it from panelHeight per kind. A smaller
    // height would cut off the last panels, a larger one would leave blank space to scroll.
    const int height = m_baseView->height()
        + MediaInfomationText::panelHeight(StreamKind::Video) * int(program.videoStreamInfos.size())
        + MediaInfomationText::panelHeight(StreamKind::Audio) * int(program.audioStreamInfos.size())
        + MediaInfomationText::panelHeight(StreamKind::Subtitle) * int(program.subPicStreamInfos.size());
    m_infoView->resize(m_infoView->width(), height);
    m_baseView->move(0, 0);

    int y = m_baseView->height();
    addPanels(program.videoStreamInfos, m_videoViewCtrlArr, y);
    addPanels(program.audioStreamInfos, m_audioViewCtrlArr, y);
    addPanels(program.subPicStreamInfos, m_subtitleViewCtrlArr, y);
}

void MediaInfomationWinCtrl::clearStreamsInfoViews()
{
    // Panels are children of the content view; deleting them removes them from it.
    qDeleteAll(m_videoViewCtrlArr);
    qDeleteAll(m_audioViewCtrlArr);
    qDeleteAll(m_subtitleViewCtrlArr);
    // qDeleteAll leaves the deleted pointers in the lists. Emptying them is what allows repeated
    // calls, as when done() is followed by the destructor.
    m_videoViewCtrlArr.clear();
    m_audioViewCtrlArr.clear();
    m_subtitleViewCtrlArr.clear();
}

QString MediaInfomationWinCtrl::getBaseInfo() const
{
    QList<Line> lines;
    // Labels and values were created in pairs, so one index serves both lists.
    for (qsizetype i = 0; i < m_baseLabels.size(); ++i)
        lines.append({m_baseLabels[i]->text(), m_baseValues[i]->text()});
    return MediaInfoLook::logged("getBaseInfo", "baseInfo", MediaInfomationText::blockText(lines));
}

QString MediaInfomationWinCtrl::infoText() const
{
    // Joins the blocks in their order on screen: general, video, audio, subtitle. Nothing is put
    // between them here, so line breaks have to come from the blocks themselves.
    QString text = getBaseInfo();
    for (const StreamInfoViewCtrl *panel : m_videoViewCtrlArr)
        text += panel->getStreamInfo();
    for (const StreamInfoViewCtrl *panel : m_audioViewCtrlArr)
        text += panel->getStreamInfo();
    for (const StreamInfoViewCtrl *panel : m_subtitleViewCtrlArr)
        text += panel->getStreamInfo();
    return text;
}

void MediaInfomationWinCtrl::copyClick()
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(infoText());
}

void MediaInfomationWinCtrl::closeClick()
{
    done(0);
}

void MediaInfomationWinCtrl::done(int result)
{
    (void)result;
    // QDialog sends Escape and the title bar's close button through reject() to done(), so the
    // cleanup here covers those as well as the Close button. The passed result is dropped, and
    // exec() returns 0 every time.
    clearStreamsInfoViews();
    m_mediaItem.reset();
    hide();
    QDialog::done(0);
}
