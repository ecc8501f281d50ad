/*
 * Lets the user pick the subtitle of the item shown in the player and style it. Each choice takes
 * one path: m_tracks changes the item's record, loadSubTitleDidChange passes it to the effect
 * player, and refreshChoice redraws the pull-down and the track window. The style controls call
 * the effect player directly. initExternalSubtitleFromMediaItem backs up the item's choice, which
 * resetExternalSubtitleToMediaItem can later put back. Subtitle files are read by ZQMediaLoader,
 * whose result returns through FileRead to filesDidLoad.
 */
#include "SubtitleViewController.h"

#include "ColorWell.h"
#include "CommonFunUI.h"
#include "EditTabDelegates.h"
#include "EditTabParts.h"
#include "IM_EffectPlayer.h"
#include "IM_Logger.h"
#include "LinkOpener.h"
#include "Localizer.h"
#include "MAAttachedWindow.h"
#include "MGHoverButton.h"
#include "MGPullDownButton.h"
#include "PlayerViewController.h"
#include "SubtitleChoice.h"
#include "SubtitleDefaultEncoding.h"
#include "SubtitleTrackListView.h"
#include "ThemeColor.h"
#include "ZQMediaLoader.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>

using EditTabParts::localized;

namespace {
// The colour of a subtitle that has none of its own.
const QColor kDefaultColor(47, 43, 44);
} // namespace

// Hands the end of a read of one item's subtitle files to the tab. Destroying it drops a read still
// running.
class SubtitleViewController::FileRead : public ZQMediaLoaderDelegate
{
public:
    // The item is held weakly, so a read does not keep it alive. If the item has gone by the end,
    // lock() gives null, which matches no shown item, and filesDidLoad drops the result.
    FileRead(SubtitleViewController &tab, const IM_MediaItemPtr &item)
        : m_tab(tab)
        , m_item(item)
    {
    }
    void mediaLoaderDidEndLoad(ZQMediaLoader &, const QVariantMap &userInfo) override
    {
        m_tab.filesDidLoad(m_item.lock(), ZQMediaLoader::loadedItems(userInfo));
    }

private:
    // A plain reference is enough because the tab owns the read through m_fileRead and so outlives
    // it.
    SubtitleViewController &m_tab;
    std::weak_ptr<IM_MediaItem> m_item;
};

SubtitleViewController::SubtitleViewController(QWidget *parent)
    : QWidget(parent)
{
    setAccessibleName(localized("Subtitle"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 10, 16, 10);
    auto *choice = new QHBoxLayout;
    choice->addWidget(EditTabParts::label(localized("Subtitle:"), this));
    m_popBtnSubtitle = new MGPullDownButton(this);
    m_popBtnSubtitle->setAccessibleName(localized("Subtitle:"));
    m_popBtnSubtitle->setMinimumWidth(240);
    m_popBtnSubtitle->setMinimumHeight(24);
    // The choice is made in the track window, not in a menu.
    m_popBtnSubtitle->setCmmenu(nullptr);
    m_popBtnSubtitle->setTitle(localized("No Subtitle"));
    connect(m_popBtnSubtitle, &QAbstractButton::clicked, this, &SubtitleViewController::clickSubtitleTrackBtn);
    choice->addWidget(m_popBtnSubtitle, 1);
    m_btnSearch = EditTabParts::sliceButton("SearchFrameBtn_Nomal_", "SearchFrameBtn_Honver_", "SearchFrameBtn_Down_",
                                            localized("Search subtitles online"), this);
    m_btnSearch->setDisableSliceName(QStringLiteral("SearchFrameBtn_Disabled_"));
    connect(m_btnSearch, &QAbstractButton::clicked, this, &SubtitleViewController::clickSearchBtn);
    choice->addWidget(m_btnSearch);
    choice->addStretch();
    column->addLayout(choice);
    column->addWidget(EditTabParts::splitLine(this));

    auto *grid = new QGridLayout;
    grid->addWidget(EditTabParts::label(localized("Font:"), this), 0, 0);
    m_editFont = new QLineEdit(this);
    m_editFont->setReadOnly(true);
    m_editFont->setAccessibleName(localized("Font:"));
    grid->addWidget(m_editFont, 0, 1);
    m_btnFont = EditTabParts::textButton(localized("Font"), 1, this);
    connect(m_btnFont, &QAbstractButton::clicked, this, &SubtitleViewController::clickFontBtn);
    grid->addWidget(m_btnFont, 0, 2);
    grid->addWidget(EditTabParts::label(localized("Font Style:"), this), 0, 3);
    m_fontStyle = EditTabParts::label(QString(), this);
    grid->addWidget(m_fontStyle, 0, 4);

    grid->addWidget(EditTabParts::label(localized("Font Size:"), this), 1, 0);
    m_editFontSize = new QLineEdit(this);
    m_editFontSize->setAccessibleName(localized("Font Size:"));
    // Digits only: anything else is refused as it is typed.
    m_editFontSize->setValidator(new QIntValidator(0, 9999, m_editFontSize));
    // The validator's range is wider than the sizes allowed, so these two handlers apply
    // kMinFontSize and kMaxFontSize: the first while the user types, the second when the editing
    // ends.
    connect(m_editFontSize, &QLineEdit::textEdited, this, &SubtitleViewController::sizeFieldEdited);
    connect(m_editFontSize, &QLineEdit::editingFinished, this, &SubtitleViewController::sizeFieldEditingFinished);
    grid->addWidget(m_editFontSize, 1, 1);
    auto *steps = new QHBoxLayout;
    m_btnIncSize = EditTabParts::textButton(QStringLiteral("+"), 1, this);
    m_btnRedSize = EditTabParts::textButton(QStringLiteral("-"), 1, this);
    m_btnIncSize->setAccessibleName(localized("Larger"));
    m_btnRedSize->setAccessibleName(localized("Smaller"));
    for (MGHoverButton *b : {m_btnIncSize, m_btnRedSize})
        b->setMinimumSize(28, 28);
    connect(m_btnIncSize, &QAbstractButton::clicked, this, [this] { clickSizeStep(1); });
    connect(m_btnRedSize, &QAbstractButton::clicked, this, [this] { clickSizeStep(-1); });
    steps->addWidget(m_btnIncSize);
    steps->addWidget(m_btnRedSize);
    grid->addLayout(steps, 1, 2);
    grid->addWidget(EditTabParts::label(localized("Font Color:"), this), 1, 3);
    auto *colour = new QHBoxLayout;
    m_colorWell = new ColorWell(this);
    m_colorWell->setAccessibleName(localized("Font Color:"));
    m_colorWell->setColor(kDefaultColor);
    connect(m_colorWell, &QAbstractButton::clicked, this, &SubtitleViewController::clickColorBtn);
    colour->addWidget(m_colorWell);
    m_btnColor = EditTabParts::textButton(localized("Color"), 1, this);
    connect(m_btnColor, &QAbstractButton::clicked, this, &SubtitleViewController::clickColorBtn);
    colour->addWidget(m_btnColor);
    grid->addLayout(colour, 1, 4);

    m_tranLabel = EditTabParts::label(QString(), this);
    m_sldTran = EditTabParts::slider(0, 100, 0, localized("Transparency:"), this);
    // valueChanged also fires when code calls setValue, so the methods that move this slider or
    // the position slider block its signals first.
    connect(m_sldTran, &QSlider::valueChanged, this, &SubtitleViewController::clickTransparencySlider);
    grid->addWidget(m_tranLabel, 2, 0);
    grid->addWidget(m_sldTran, 2, 1, 1, 4);
    m_posLabel = EditTabParts::label(QString(), this);
    m_sldPos = EditTabParts::slider(0, 100, 100, localized("Position:"), this);
    connect(m_sldPos, &QSlider::valueChanged, this, &SubtitleViewController::clickPositionSlider);
    grid->addWidget(m_posLabel, 3, 0);
    grid->addWidget(m_sldPos, 3, 1, 1, 4);
    column->addLayout(grid);

    auto *bottom = new QHBoxLayout;
    const char *positions[] = {"Top", "Middle", "Bottom"};
    // Three segments of one strip: each button's face is its segment's slice, selected or not.
    bottom->setSpacing(0);
    // The index doubles as the Position value and as the index into m_posButtons and the slice
    // table, so all of them must keep the order Top, Middle, Bottom.
    for (int i = 0; i < 3; ++i) {
        auto *b = new MGHoverButton(this);
        b->setDrawMode(2);
        b->setImageName(QStringLiteral("window"));
        b->setTitle(localized(positions[i]));
        b->setAccessibleName(localized(positions[i]));
        b->setNormalColor(ColorRef::theme(QStringLiteral("hBStrokeNormalTextColor")));
        // A click toggles a checkable button by itself; markPositionButtons then sets all three,
        // so pressing the selected segment again leaves it selected.
        b->setCheckable(true);
        b->setMinimumSize(72, 28);
        connect(b, &QAbstractButton::clicked, this, [this, i] { clickBtnPostion(Position(i)); });
        bottom->addWidget(b);
        m_posButtons[i] = b;
    }
    // Bottom matches the position slider's starting value of 100.
    markPositionButtons(Bottom);
    bottom->addSpacing(12);
    bottom->addStretch();
    m_btnReset = EditTabParts::textButton(localized("Reset"), 1, this);
    connect(m_btnReset, &QAbstractButton::clicked, this, &SubtitleViewController::clickReset);
    bottom->addWidget(m_btnReset);
    column->addStretch();
    column->addLayout(bottom);
    setSubtitleSearchAddress(QUrl(CommonFunUI::mainBundleInfoForKey(QStringLiteral("SubtitleSearchURL")).toString()));
}

// Changes only the look of the three segments; the position itself is set by clickBtnPostion. One
// slice serves the normal, hover, pressed and disabled faces, so a segment changes its look only
// with the selection.
void SubtitleViewController::markPositionButtons(Position on)
{
    // Slices by segment (Top, Middle, Bottom): selected, then not.
    static const char *const slices[3][2]
        = {{"window-120_", "window-118_"}, {"window-278_", "window-183_"}, {"window-128_", "window-129_"}};
    for (int i = 0; i < 3; ++i) {
        MGHoverButton *b = m_posButtons[i];
        const QString slice = QString::fromLatin1(slices[i][i == on ? 0 : 1]);
        b->setNormalSliceName(slice);
        b->setHoverSliceName(slice);
        b->setDownSliceName(slice);
        b->setDisableSliceName(slice);
        b->setChecked(i == on);
        b->update();
    }
}

void SubtitleViewController::setSubtitleSearchAddress(const QUrl &address)
{
    // A text such as "page.html" parses as a valid QUrl but has no scheme, so it is treated like
    // no address at all and stored as an empty one.
    m_searchAddress = address.isValid() && !address.scheme().isEmpty() ? address : QUrl();
    // Without a page to open the button would do nothing: it is not offered.
    m_btnSearch->setVisible(!m_searchAddress.isEmpty());
}

void SubtitleViewController::clickSearchBtn()
{
    if (!m_searchAddress.isEmpty())
        LinkOpener::open(m_searchAddress);
}

// Defined in this file because FileRead is complete only here, and destroying m_fileRead needs the
// complete type.
SubtitleViewController::~SubtitleViewController() = default;

// The item is asked for anew each time and never cached, so the tab follows the player. It is null
// without a player controller or an item, and callers must test for that.
IM_MediaItemPtr SubtitleViewController::item() const
{
    return m_playerViewCtrl ? m_playerViewCtrl->mediaItem() : nullptr;
}

// Must run before initExternalSubtitleFromMediaItem: readFiles does nothing until this flag is
// set, so files without an entry would stay unread.
void SubtitleViewController::initWhenWindowShow()
{
    m_windowShown = true;
}

void SubtitleViewController::clearWhenWindowClose()
{
    hiddenSubtitleTrackWindow();
    m_windowShown = false;
    // The loader forgets a delegate that goes away: a read still running ends here, unreported.
    m_fileRead.reset();
    m_readingFiles = false;
}

QList<RowSubtitles::Row> SubtitleViewController::trackRows() const
{
    const IM_MediaItemPtr shown = item();
    return shown ? m_tracks.rows(*shown) : QList<RowSubtitles::Row>();
}

QString SubtitleViewController::choiceTitle() const
{
    return m_popBtnSubtitle->title();
}

// Brings the pull-down and the track window in line with the item's record. m_tracks is refreshed
// first, because the title and the rows come from it; the window is laid out last, because
// showTracks may have changed the size of its content.
void SubtitleViewController::refreshChoice()
{
    const IM_MediaItemPtr shown = item();
    if (!shown)
        return;
    m_tracks.refresh(*shown, shown->formatSupportMultiTrack(), false);
    m_popBtnSubtitle->setTitle(m_tracks.title());
    if (m_trackView)
        m_trackView->showTracks(m_tracks, *shown);
    if (m_trackWindow && m_trackWindow->isVisible())
        m_trackWindow->redisplay();
}

// Call this when an item comes into view. It backs up the choice, fills the style controls and the
// list, and starts reading subtitle files that have no entry yet.
void SubtitleViewController::initExternalSubtitleFromMediaItem()
{
    const IM_MediaItemPtr shown = item();
    if (!shown)
        return;
    // Remembered so that the undo can tell whether the item shown then is still the one backed up
    // here.
    m_backupItem = shown;
    m_pExterSubtitle = std::make_unique<tagExternalSubtitle>(shown->externalSubtitle());
    const MediaInfo &info = shown->mediaInfo();
    m_choiceBackup = ChoiceBackup {};
    m_choiceBackup.selectedSubtitle = shown->indexOfSelectedSubtitle();
    m_choiceBackup.noSubtitle = shown->value(QStringLiteral("isNoSubtitleKey"));
    m_choiceBackup.keepAll = shown->isKeepAllSubtitle();
    m_choiceBackup.multiTrack = info.multiTrack;
    // Marks are stored by index, one per stream and one per file entry, and are put back by the
    // same index.
    for (int i = 0; i < info.subtitleStreamCount(); ++i)
        m_choiceBackup.streamMarks.append(info.subtitleStream(i).selected);
    for (int i = 0; i < info.externalSubtitleCount(); ++i)
        m_choiceBackup.entryMarks.append(info.externalSubtitleEntry(i).selected);

    resetSubtitleFont();
    // The files beside the source join the item's list the first time; those not read yet are read
    // now, without changing the choice.
    if (shown->hasVideo())
        SubtitleChoice::externalSubtitles(*shown);
    // Taken after the files beside the source have joined, unlike the rest of the backup, so that
    // an undo keeps those files and drops only the ones added later.
    m_choiceBackup.files = shown->externalSubtitlePathArray();
    refreshChoice();
    const int entry = shown->externalSubtitlePathIndexInArray();
    const bool external = shown->useExternalSubtitle() && entry >= 0;
    const int stream = shown->indexOfSelectedSubtitle();
    // Styling is offered for an external file, or for an embedded stream whose fourCC can be
    // exported. The range check comes first, because the selected stream can be -1.
    setUIEnabled(external
                 || (stream >= 0 && stream < info.subtitleStreamCount()
                     && RowSubtitles::subtitleTrackCanExportWithFourCC(info.subtitleStream(stream).fourCC)));
    // The list is already on screen at this point; the result of this read joins it later through
    // filesDidLoad, which restores the choice for reads not started by the user.
    const QStringList unread = RowSubtitles::pathsWithoutEntry(*shown);
    if (!unread.isEmpty())
        readFiles(unread, false);
    m_changed = false;
}

// Undoes what was chosen since initExternalSubtitleFromMediaItem. If another item is shown by now,
// nothing is written to it. The backup is dropped either way, so a second call finds nothing to
// restore.
void SubtitleViewController::resetExternalSubtitleToMediaItem()
{
    // A read still running would bring back what is undone here.
    if (m_readingFiles) {
        m_fileRead.reset();
        m_readingFiles = false;
    }
    const IM_MediaItemPtr shown = item();
    if (m_pExterSubtitle && shown && shown == m_backupItem) {
        // Copies the record byte by byte over the live one, which requires tagExternalSubtitle to
        // be trivially copyable: no member of it may own memory, as a QString does.
        std::memcpy(&shown->externalSubtitle(), m_pExterSubtitle.get(), sizeof(tagExternalSubtitle));
        shown->setIndexOfSelectedSubtitle(m_choiceBackup.selectedSubtitle);
        shown->setValue(QStringLiteral("isNoSubtitleKey"), m_choiceBackup.noSubtitle);
        shown->setIsKeepAllSubtitle(m_choiceBackup.keepAll);
        MediaInfo &info = shown->mediaInfo();
        info.multiTrack = m_choiceBackup.multiTrack;
        // Files added since are forgotten; those found beside the source stay known.
        shown->setExternalSubtitlePathArray(m_choiceBackup.files);
        // Counts the leading entries whose files are in the backup and cuts the list there. With
        // entries a, b, new and a backup of a and b, kept ends at 2. This relies on added files
        // standing after the known ones.
        int kept = 0;
        while (kept < info.externalSubtitleCount()
               && m_choiceBackup.files.contains(info.externalSubtitleEntry(kept).path))
            ++kept;
        info.setExternalSubtitleCount(kept);
        for (int i = 0; i < info.subtitleStreamCount(); ++i)
            info.setSubtitleStreamSelected(i, m_choiceBackup.streamMarks.value(i, false));
        // An entry read after the backup was taken has no stored mark, so value() falls back to
        // false and it ends up unselected.
        for (int i = 0; i < info.externalSubtitleCount(); ++i)
            info.setExternalSubtitleSelected(i, m_choiceBackup.entryMarks.value(i, false));
    }
    m_pExterSubtitle.reset();
    m_backupItem.reset();
    m_changed = false;
}

// Fills the style controls from the item's record. It writes nothing back and leaves m_changed
// alone, so it can run whenever the record may have changed.
void SubtitleViewController::resetSubtitleFont()
{
    const IM_MediaItemPtr shown = item();
    if (!shown)
        return;
    m_editFont->setText(shown->externalSubtitleFontName());
    m_editFontSize->setText(QString::number(shown->externalSubtitleFontSize()));
    const int style = shown->externalSubtitleFontStyle();
    m_fontStyle->setText(style == 1 ? localized("Bold") : style == 2 ? localized("Italic") : localized("Regular"));
    const RGBCOLOR c = shown->externalSubtitleColor();
    // A record with all four parts at zero counts as having no colour and gets the default. Opaque
    // black, with red, green and blue 0 but alpha 255, is kept as black.
    m_color = c.alpha == 0 && c.red == 0 && c.green == 0 && c.blue == 0 ? kDefaultColor
                                                                        : QColor(c.red, c.green, c.blue, c.alpha);
    m_colorWell->setColor(m_color);
    // Without the blockers, setValue would run the slider handlers, which send the value back to
    // the player and mark the tab as changed. The handlers also write the labels, so those are set
    // by hand below.
    const QSignalBlocker quietPos(m_sldPos);
    const QSignalBlocker quietTran(m_sldTran);
    const int pos = int(shown->externalSubtitleVerticalPosPercent()); // the record keeps percent
    m_sldPos->setValue(pos);
    m_posLabel->setText(QStringLiteral("%1 %2/%3").arg(localized("Position:")).arg(pos).arg(m_sldPos->maximum()));
    // The getter gives a fraction and the slider works in whole steps, so 0.25 becomes 25.
    const int tran = int(shown->externalSubtitleTrans() * 100);
    m_sldTran->setValue(tran);
    m_tranLabel->setText(
        QStringLiteral("%1 %2/%3").arg(localized("Transparency:")).arg(tran).arg(m_sldTran->maximum()));
}

// Covers the style controls only. The pull-down and the search button are left out, so a subtitle
// can still be chosen while there is none to style.
void SubtitleViewController::setUIEnabled(bool enabled)
{
    m_styleEnabled = enabled;
    for (QWidget *control : std::initializer_list<QWidget *> {
             m_editFont, m_btnFont, m_btnColor, m_editFontSize, m_btnIncSize, m_btnRedSize, m_fontStyle, m_sldTran,
             m_sldPos, m_posButtons[0], m_posButtons[1], m_posButtons[2], m_colorWell, m_btnReset})
        control->setEnabled(enabled);
}

// Passes the item's present choice to the player, then decides whether it can be styled. It reads
// the choice from the record, so callers must change the record first. It also marks the tab as
// changed, so it is not meant for merely showing an item.
void SubtitleViewController::loadSubTitleDidChange()
{
    const IM_MediaItemPtr shown = item();
    IM_EffectPlayer *player = m_playerViewCtrl ? m_playerViewCtrl->effectPlayer() : nullptr;
    if (!shown || !player)
        return;
    // The time is noted before the subtitle is switched and sought again afterwards, so the
    // preview stays where it was. Both steps choose between virtual and real time by
    // trimsPlayMode(); mixing the two would land on another moment.
    const double at = player->trimsPlayMode() ? player->virtualProgressTime() : player->realProgressTime();
    const MediaInfo &info = shown->mediaInfo();
    const int entry = shown->externalSubtitlePathIndexInArray();
    const bool external = shown->useExternalSubtitle() && entry >= 0;
    const int stream = shown->indexOfSelectedSubtitle();
    // Media that is not a plain file switches embedded subtitles through changeSubtitleStream and
    // allows styling for external files only.
    if (shown->mediaType() != IM_MediaItem::MediaTypeFile) {
        if (external)
            player->setExternalSubtitleIndex(entry);
        else
            player->changeSubtitleStream(stream);
        setUIEnabled(external);
    } else if (external) {
        player->setExternalSubtitleIndex(entry);
        // A file just added can have a path but no entry yet, so its index is not below the count.
        // The controls then stay disabled until filesDidLoad calls this method again.
        setUIEnabled(entry < info.externalSubtitleCount()
                     && RowSubtitles::subtitleTrackCanExportWithFourCC(info.externalSubtitleEntry(entry).fourCC));
    } else {
        player->setInternalSubtitleIndex(stream);
        // "No Subtitle" and "Keep all" show no subtitle in the preview.
        if (stream < 0)
            player->setExternalSubtitleIndex(-1);
        setUIEnabled(stream >= 0 && stream < info.subtitleStreamCount()
                     && RowSubtitles::subtitleTrackCanExportWithFourCC(info.subtitleStream(stream).fourCC));
    }
    if (player->trimsPlayMode())
        player->seekVirtualPlayTime(at);
    else
        player->seekRealPlayTime(at);
    // Choosing another subtitle can change the style kept in the record, so the controls are read
    // again.
    resetSubtitleFont();
    m_changed = true;
}

// The row number is checked against the item's present rows, not those drawn in the window. The
// encoding set as default at this moment goes along for reading the file.
void SubtitleViewController::selectTrackRow(int row)
{
    const IM_MediaItemPtr shown = item();
    if (!shown || row < 0 || row >= m_tracks.rows(*shown).size())
        return;
    m_tracks.selectRow(*shown, row, SubtitleDefaultEncoding::readerEncodingName(SubtitleDefaultEncoding::current()));
    loadSubTitleDidChange();
    refreshChoice();
}

void SubtitleViewController::selectNoSubtitle()
{
    const IM_MediaItemPtr shown = item();
    if (!shown)
        return;
    m_tracks.selectNoSubtitle(*shown);
    loadSubTitleDidChange();
    refreshChoice();
}

// keepAllEnabled() reflects the last refreshChoice, so this also holds for callers that do not go
// through the box, which is disabled in that case.
void SubtitleViewController::selectKeepAllSubtitle()
{
    const IM_MediaItemPtr shown = item();
    if (!shown || !m_tracks.keepAllEnabled())
        return;
    m_tracks.selectKeepAllSubtitle(*shown);
    loadSubTitleDidChange();
    refreshChoice();
}

// The window is built at the first click and used again afterwards; each click refreshes its rows
// and its place, since the item or the layout may have changed in between.
void SubtitleViewController::clickSubtitleTrackBtn()
{
    const IM_MediaItemPtr shown = item();
    if (!shown)
        return;
    if (!m_trackWindow) {
        m_trackView = new SubtitleTrackListView;
        connect(m_trackView, &SubtitleTrackListView::rowChosen, this, &SubtitleViewController::selectTrackRow);
        connect(m_trackView, &SubtitleTrackListView::noSubtitleClicked, this,
                &SubtitleViewController::selectNoSubtitle);
        connect(m_trackView, &SubtitleTrackListView::keepAllClicked, this,
                &SubtitleViewController::selectKeepAllSubtitle);
        connect(m_trackView, &SubtitleTrackListView::addClicked, this, &SubtitleViewController::clickAddSubtitle);
        // Filled before the window is made around it, because showTracks also sets the view's
        // size.
        m_trackView->showTracks(m_tracks, *shown);
        QWidget *host = window();
        m_trackWindow = MAAttachedWindow::create(m_trackView, trackWindowPoint(), host, 11, 0);
        const QColor background = ThemeColor::popWinBackgroundColor().resolvedThemeColor();
        m_trackWindow->setBackgroundColor(background);
        m_trackWindow->setBorderColor(background);
        m_trackWindow->setBorderWidth(0);
        m_trackWindow->setCornerRadius(0);
        m_trackWindow->setArrowBaseWidth(0);
        m_trackWindow->setArrowHeight(0);
        m_trackWindow->setHasArrow(false);
        connect(m_trackWindow.get(), &MAAttachedWindow::didResignKey, this, [this] {
            // The file panel takes the focus while it is open: the window waits for its answer.
            if (!m_filePanel)
                hiddenSubtitleTrackWindow();
        });
    }
    // The window is usually hidden here, and refreshChoice lays out only a visible one, so
    // redisplay is called below, once the new point is set.
    refreshChoice();
    m_trackWindow->setPointSide(trackWindowPoint(), 11);
    m_trackWindow->redisplay();
    m_trackWindow->show();
    m_trackWindow->raise();
    m_trackWindow->activateWindow();
}

// Gives the point in the coordinates of the tab's top-level window, the same one that is passed as
// host when the track window is made.
QPoint SubtitleViewController::trackWindowPoint() const
{
    // Under the pull-down, from its left edge.
    return m_popBtnSubtitle->mapTo(window(), QPoint(0, m_popBtnSubtitle->height()));
}

void SubtitleViewController::hiddenSubtitleTrackWindow()
{
    if (m_trackWindow && m_trackWindow->isVisible())
        m_trackWindow->hide();
}

bool SubtitleViewController::isTrackWindowVisible() const
{
    return m_trackWindow && m_trackWindow->isVisible();
}

// Takes a subtitle file into the item and makes it the one in use. It returns false without an
// item, when the list is full or when the file is refused. True means the file was accepted,
// though its read may still be running.
bool SubtitleViewController::addExternalSubtitle(const QString &path)
{
    const IM_MediaItemPtr shown = item();
    if (!shown)
        return false;
    // A file already in the item's list needs no new place, so it passes even when the list is
    // full.
    const bool known = shown->externalSubtitlePathArray().contains(path);
    // The item's record describes a fixed number of files: a new one beyond that is refused.
    if (!known && shown->mediaInfo().externalSubtitleCount() >= MediaInfo::kMaxExternalSubtitles) {
        auto *box = new QMessageBox(
            QMessageBox::Warning, localized("Subtitle"),
            Localizer::string(QStringLiteral("A video keeps at most %1 subtitle files; %2 file(s) were not added."))
                .arg(MediaInfo::kMaxExternalSubtitles)
                .arg(1),
            QMessageBox::Ok, window());
        // open() returns at once, so the box must outlive this call and deletes itself when it
        // closes.
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
        return false;
    }
    const auto outcome = SubtitleChoice::takeFile(
        *shown, path, SubtitleDefaultEncoding::readerEncodingName(SubtitleDefaultEncoding::current()));
    if (outcome == SubtitleChoice::FileOutcome::Refused)
        return false;
    SubtitleChoice::rememberFolderOf(path);
    // Keeping all tracks and using one chosen file exclude each other, so the box is cleared
    // before the player and the list are brought up to date.
    shown->setIsKeepAllSubtitle(false);
    loadSubTitleDidChange();
    // Holds each file of the item that lacks an entry, not just this one, so files from a read
    // that is about to be dropped are taken along.
    const QStringList unread = RowSubtitles::pathsWithoutEntry(*shown);
    if (unread.isEmpty()) {
        // A file the list already shows: its row is chosen.
        refreshChoice();
        if (m_trackView)
            m_trackView->selectRow(m_tracks.selectedRow(*shown));
        return true;
    }
    readFiles(unread, true);
    refreshChoice();
    return true;
}

// Starts a read that ends in filesDidLoad. Nothing is read while the tab's window is closed or no
// item is shown.
void SubtitleViewController::readFiles(const QStringList &paths, bool chosenByUser)
{
    const IM_MediaItemPtr shown = item();
    if (!m_windowShown || !shown)
        return;
    // filesDidLoad asks m_tracks for this flag to learn who started the read. When a file added by
    // the user replaces an automatic read, the whole batch counts as the user's.
    m_tracks.setAutoLoad(!chosenByUser);
    m_readingFiles = true;
    // One read at a time: a read still running is dropped (its files have no entry yet, so this read
    // takes them too, or they are read when their item is shown again).
    m_fileRead = std::make_unique<FileRead>(*this, shown);
    ZQMediaLoader::defaultMediaLoader().loadFiles(paths, ZQMediaLoader::LoadSubtitleFiles, m_fileRead.get());
}

// Receives the entries of the files just read, and null for target if the item no longer exists.
// The outcome depends on who started the read: an automatic one leaves the choice alone, one
// started by the user goes on to the player and is highlighted in the list.
void SubtitleViewController::filesDidLoad(const IM_MediaItemPtr &target, const IM_MediaItemList &loaded)
{
    // Cleared before the early return below, or the flag would stay set after a read for an item
    // no longer shown.
    m_readingFiles = false;
    const IM_MediaItemPtr shown = item();
    // Another item is shown by now: its own files are read when it is shown.
    if (!shown || shown != target)
        return;
    // Files read when the item was shown only join the list: the user's choice stays as it was.
    const bool automatic = m_tracks.isAutoLoad();
    // Copied before didEndLoad, which may select one of the files it takes; an automatic read puts
    // these values back afterwards.
    const int stream = shown->indexOfSelectedSubtitle();
    const int entry = shown->externalSubtitlePathIndexInArray();
    const QVariant noSubtitle = shown->value(QStringLiteral("isNoSubtitleKey"));
    const bool keepAll = shown->isKeepAllSubtitle();
    const int notTaken = m_tracks.didEndLoad(*shown, loaded, shown->formatSupportMultiTrack(), false);
    if (automatic) {
        shown->setIndexOfSelectedSubtitle(stream);
        shown->setExternalSubtitlePathIndexInArray(entry);
        shown->setValue(QStringLiteral("isNoSubtitleKey"), noSubtitle);
        shown->setIsKeepAllSubtitle(keepAll);
    } else {
        // The file has an entry now, so this second call can judge its fourCC and enable the style
        // controls.
        loadSubTitleDidChange();
    }
    if (notTaken > 0)
        IM_Logger::error(
            QStringLiteral("%1 %2 subtitle file(s) not taken").arg(QLatin1String(Q_FUNC_INFO)).arg(notTaken));
    refreshChoice();
    // Must follow refreshChoice, which rebuilds the rows and clears the selection.
    if (!automatic && m_trackView)
        m_trackView->selectRow(m_tracks.selectedRow(*shown));
}

void SubtitleViewController::clickAddSubtitle()
{
    QStringList patterns;
    for (const QString &ext : IM_MediaItem::arrayOfSupportedExternalSubtitleExtensions())
        patterns.append(QStringLiteral("*.") + ext);
    // The filter lists the patterns in brackets, separated by spaces: the extensions srt and ass
    // would give "Subtitle (*.srt *.ass)", with the first word localized.
    auto *chooser = new QFileDialog(window(), QString(), SubtitleChoice::openPanelFolder(),
                                    localized("Subtitle") + QStringLiteral(" (") + patterns.join(QLatin1Char(' '))
                                        + QLatin1Char(')'));
    chooser->setFileMode(QFileDialog::ExistingFile);
    chooser->setAttribute(Qt::WA_DeleteOnClose);
    // Set before open(), which takes the focus away: the track window's didResignKey handler looks
    // at this pointer to decide whether to hide.
    m_filePanel = chooser;
    connect(chooser, &QFileDialog::fileSelected, this, [this](const QString &path) { addExternalSubtitle(path); });
    // The track window waited for the panel's answer; once it is given the window goes, or it would
    // stay open behind the editor, which has the focus again.
    connect(chooser, &QDialog::finished, this, [this] { hiddenSubtitleTrackWindow(); });
    chooser->open();
}

// Callers keep the size within the limits. setText does not emit textEdited, so writing the field
// here does not lead back into sizeFieldEdited.
void SubtitleViewController::applyFontSize(int size)
{
    m_editFontSize->setText(QString::number(size));
    if (m_playerViewCtrl && m_playerViewCtrl->effectPlayer())
        m_playerViewCtrl->effectPlayer()->setExternalSubtitleFontSize(size);
}

// Starts from the size in the record, not from the text in the field, which may be half typed. At
// either limit the size stays as it is.
void SubtitleViewController::clickSizeStep(int step)
{
    const IM_MediaItemPtr shown = item();
    if (!shown)
        return;
    const int size = shown->externalSubtitleFontSize();
    if (step > 0 && size < kMaxFontSize)
        applyFontSize(size + 1);
    else if (step < 0 && size > kMinFontSize)
        applyFontSize(size - 1);
    m_changed = true;
}

void SubtitleViewController::sizeFieldEdited()
{
    if (!item())
        return;
    const int size = m_editFontSize->text().toInt();
    // A number below the minimum is left in the field without being applied, since it may be the
    // start of a larger one, as 2 is of 24. One above the maximum is replaced by the maximum at
    // once.
    if (size >= kMinFontSize) {
        applyFontSize(std::min(size, kMaxFontSize));
        m_changed = true;
    }
}

void SubtitleViewController::sizeFieldEditingFinished()
{
    const IM_MediaItemPtr shown = item();
    if (!shown)
        return;
    const int size = m_editFontSize->text().toInt();
    // Once the editing has ended, a number out of range is no longer a beginning, so the field
    // goes back to the size in the record.
    if (size < kMinFontSize || size > kMaxFontSize) {
        m_editFontSize->setText(QString::number(shown->externalSubtitleFontSize()));
        return;
    }
    // Leaving the field without a new size must not mark the tab as changed.
    if (size != shown->externalSubtitleFontSize()) {
        applyFontSize(size);
        m_changed = true;
    }
}

void SubtitleViewController::clickFontBtn()
{
    const IM_MediaItemPtr shown = item();
    if (!shown || !m_delegate)
        return;
    QFont font(shown->externalSubtitleFontName());
    // QFont accepts only point sizes above 0; without one in the record, the font keeps its
    // default size.
    if (shown->externalSubtitleFontSize() > 0)
        font.setPointSize(shown->externalSubtitleFontSize());
    m_delegate->showFontPanelWithFont(font, m_color);
}

void SubtitleViewController::changeFont(const QFont &font)
{
    const IM_MediaItemPtr shown = item();
    IM_EffectPlayer *player = m_playerViewCtrl ? m_playerViewCtrl->effectPlayer() : nullptr;
    if (!shown || !player)
        return;
    if (font.family().isEmpty()) {
        IM_Logger::error(QStringLiteral("%1 convertFont is nil, src select font:%2")
                             .arg(QLatin1String(Q_FUNC_INFO), font.toString()));
        return;
    }
    // Fractions are cut, so 12.7 becomes 12. A font measured in pixels reports a point size of -1,
    // which fails the test below and leaves the present size alone.
    const int size = std::min(int(font.pointSizeF()), kMaxFontSize);
    player->setExternalSubtitleFont(font.family());
    if (size > 0)
        player->setExternalSubtitleFontSize(size);
    // Family and size are read back from the item, so the fields show what it holds; the style
    // label comes from the font itself.
    m_editFont->setText(shown->externalSubtitleFontName());
    m_editFontSize->setText(QString::number(shown->externalSubtitleFontSize()));
    m_fontStyle->setText(font.bold() ? localized("Bold") : font.italic() ? localized("Italic") : localized("Regular"));
    m_changed = true;
}

void SubtitleViewController::clickColorBtn()
{
    auto *panel = new QColorDialog(m_color, window());
    panel->setAttribute(Qt::WA_DeleteOnClose);
    // Fires for each colour tried in the panel, not just the final one, so the preview follows
    // while the user is still choosing.
    connect(panel, &QColorDialog::currentColorChanged, this, &SubtitleViewController::changeColor);
    panel->open();
}

// The colour goes to three places that must agree: m_color, with which the font and colour panels
// open, the well on the tab, and the player.
void SubtitleViewController::changeColor(const QColor &color)
{
    IM_EffectPlayer *player = m_playerViewCtrl ? m_playerViewCtrl->effectPlayer() : nullptr;
    if (!player || !color.isValid())
        return;
    m_color = color;
    m_colorWell->setColor(color);
    player->setExternalSubtitleFontColor(EditTabParts::rgbColor(color));
    m_changed = true;
}

// The slider's whole number from 0 to 100 goes to the player as it is, while resetSubtitleFont
// multiplies the value it reads by 100.
void SubtitleViewController::clickTransparencySlider(int value)
{
    m_tranLabel->setText(
        QStringLiteral("%1 %2/%3").arg(localized("Transparency:")).arg(value).arg(m_sldTran->maximum()));
    if (m_playerViewCtrl && m_playerViewCtrl->effectPlayer())
        m_playerViewCtrl->effectPlayer()->setExternalSubtitleTrans(value);
    m_changed = true;
}

void SubtitleViewController::clickPositionSlider(int value)
{
    m_posLabel->setText(QStringLiteral("%1 %2/%3").arg(localized("Position:")).arg(value).arg(m_sldPos->maximum()));
    // Unlike the transparency, this goes to the player as a fraction: 50 on the slider is sent as
    // 0.5.
    if (m_playerViewCtrl && m_playerViewCtrl->effectPlayer())
        m_playerViewCtrl->effectPlayer()->setExternalSubtitleVerticalPositionPercent(value / 100.0);
    m_changed = true;
}

// Moves the slider with its signals blocked and then calls its handler directly. The value is thus
// sent exactly once, even when the slider already stands there and setValue would emit nothing.
// Middle, for example, gives 50.
void SubtitleViewController::clickBtnPostion(Position position)
{
    markPositionButtons(position);
    const int value = position == Top ? 0 : position == Middle ? 50 : 100;
    {
        const QSignalBlocker quiet(m_sldPos);
        m_sldPos->setValue(value);
    }
    clickPositionSlider(value);
}

// Goes back to no subtitle, transparency 0 and the position at 100; font, size and colour are not
// set here.
void SubtitleViewController::clickReset()
{
    const IM_MediaItemPtr shown = item();
    IM_EffectPlayer *player = m_playerViewCtrl ? m_playerViewCtrl->effectPlayer() : nullptr;
    if (!shown || !player)
        return;
    // Must come first: it ends in resetSubtitleFont, which loads the sliders from the record and
    // would overwrite the values set below.
    selectNoSubtitle();
    {
        const QSignalBlocker quiet(m_sldTran);
        m_sldTran->setValue(0);
    }
    clickTransparencySlider(0);
    {
        const QSignalBlocker quiet(m_sldPos);
        m_sldPos->setValue(100);
    }
    // clickPositionSlider is not used here, because the player resets the position through a call
    // of its own; the label therefore has to be written by hand.
    m_posLabel->setText(QStringLiteral("%1 %2/%3").arg(localized("Position:")).arg(100).arg(m_sldPos->maximum()));
    player->resetExternelSubtitleYPosition();
    m_changed = true;
}
