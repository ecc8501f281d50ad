/*
 * Draws one row of the conversion, burn or edit list and passes the user's actions to its
 * MediaItemViewCtr, which holds the state. The constructor builds the widgets once, gives them
 * their theme pictures and binds the row. From then on displayChanged leads to
 * updateWithMediaItem, which fills in the item's data, and lookChanged to applyLook, which shows
 * the state of the run. m_filling keeps these two from running inside a fill. Labels of the detail
 * boxes are found by object name, so the names given while building must match those used when
 * filling.
 */
#include "MediaItemView.h"

#include "BXEditTitle.h"
#include "CMMenu.h"
#include "ConverterStatus.h"
#include "CustomPopUpButton.h"
#include "CustomerProgressView.h"
#include "IM_Logger.h"
#include "IM_MediaItemExtended.h"
#include "Localizer.h"
#include "MGHoverButton.h"
#include "MGPullDownButton.h"
#include "MediaItemTrackControls.h"
#include "NotificationCenter.h"
#include "ThemeColor.h"
#include "ThemeManager.h"
#include "UIManager.h"

#include <QEnterEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString kMainSheet = QStringLiteral("MainSlice");
constexpr QSize kThumbnailFrame(160, 90);
// The status area's width, and the room its text has beside the status image.
constexpr int kStatusAreaWidth = 180;
constexpr int kStatusImageWidth = 16;
constexpr int kStatusSpacing = 4;
// The mark of a conversion that succeeded with a note, in place of the success tick.
const QString kNotedSlice = QStringLiteral("Slice-picture-517_");

// The few words a row shows for a conversion that succeeded with a note (English keys): a file that
// came out much shorter than its source or a trim section says so, any other note (a part not read
// or not written) says there is one. The whole note reads in the tip.
QString notedStatusWords(const QString &note)
{
    // The search is for English words, so the note has to be passed as the task gives it, before
    // translation.
    if (note.contains(QLatin1String("much shorter")) || note.contains(QLatin1String("came out empty")))
        return QStringLiteral("Came out short");
    return QStringLiteral("Converted, with a note");
}

// The thumbnail frame: a picture scaled to fit and centred, or an illustration at its own size.
class ThumbnailFrame : public QWidget
{
public:
    explicit ThumbnailFrame(QWidget *parent)
        : QWidget(parent)
    {
        setFixedSize(kThumbnailFrame);
        setAttribute(Qt::WA_Hover);
    }
    // The flag goes with the image: it decides both the background and whether a small picture is
    // enlarged.
    void setImage(const QImage &image, bool illustration)
    {
        image_ = image;
        illustration_ = illustration;
        update();
    }
    QImage image() const { return image_; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.fillRect(rect(), illustration_ ? ThemeColor::mediaEditBoxColor().resolvedThemeColor() : QColor(Qt::black));
        if (image_.isNull())
            return;
        QSizeF size = image_.deviceIndependentSize();
        // A picture is scaled to fit, an illustration only if it is larger than the frame. In the
        // 160 by 90 frame a 640 by 480 picture becomes 120 by 90 and starts at x = 20; a 64 by 64
        // illustration keeps its size and starts at (48, 13).
        if (!illustration_ || size.width() > width() || size.height() > height())
            size.scale(QSizeF(this->size()), Qt::KeepAspectRatio);
        p.drawImage(QRectF(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size), image_);
    }

private:
    QImage image_;
    bool illustration_ = false;
};

// A box with a one-point border and a fill, both named theme colours.
class InfoBox : public QWidget
{
public:
    InfoBox(const QString &border, const QString &fill, QWidget *parent)
        : QWidget(parent)
        , border_(border)
        , fill_(fill)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(ThemeColor::colorWithSelector(border_).resolvedThemeColor(), 1));
        p.setBrush(ThemeColor::colorWithSelector(fill_).resolvedThemeColor());
        // Moving the edges in by half a unit puts the one-unit line on whole pixels; on the bare
        // rectangle half of the line would fall outside the widget.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    }

private:
    QString border_, fill_;
};

QLabel *sliceLabel(QWidget *parent, const QString &objectName)
{
    auto *label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// An empty slice name clears the label, since a null image gives a null pixmap. applyLook relies
// on this for a state without a status picture.
void showSlice(QLabel *label, const QString &slice, const QString &sheet = kMainSheet)
{
    const QImage image = slice.isEmpty() ? QImage() : UIManager::sliceNamed(slice, sheet);
    label->setPixmap(QPixmap::fromImage(image));
}

// Sized in pixels, not points, so that the text keeps fitting the fixed heights of the row.
QFont systemFont(int pixelSize)
{
    QFont font;
    font.setPixelSize(pixelSize);
    return font;
}

void colourLabel(QLabel *label, const QString &colourName)
{
    // A label draws with the text role that goes with its background role, which it takes from its
    // parents: inside a list's viewport (background Base) that is Text, not WindowText. The row's labels
    // keep WindowText wherever the row is placed, so the colour given is the one drawn.
    label->setForegroundRole(QPalette::WindowText);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, ThemeColor::colorWithSelector(colourName).resolvedThemeColor());
    label->setPalette(pal);
}

// An icon button skinned with four state slices (normal, hover, down, disabled) drawn whole.
MGHoverButton *iconButton(QWidget *parent, const QString &name, const QString &toolTip, const QStringList &slices,
                          QSize size)
{
    auto *button = new MGHoverButton(parent);
    button->setObjectName(name);
    button->setImageName(kMainSheet);
    // value() gives an empty string for a missing index, so a button may be made with an empty
    // list. Trim, crop and effect are made that way and get their slices from skin().
    button->setNormalSliceName(slices.value(0));
    button->setHoverSliceName(slices.value(1));
    button->setDownSliceName(slices.value(2));
    button->setDisableSliceName(slices.value(3));
    button->setDrawMode(0);
    button->setToolTip(Localizer::string(toolTip));
    button->setAccessibleName(button->toolTip());
    button->setFixedSize(size);
    return button;
}

// The metadata and compress buttons: a pull-down face in nine parts with an icon per state.
MGHoverButton *faceButton(QWidget *parent, const QString &name, const QString &toolTip, const QString &iconSheet,
                          const QStringList &icons)
{
    auto *button = new MGHoverButton(parent, ControlOrigin::InCode, MGHoverButton::CellKind::WithDisabledIcon);
    button->setObjectName(name);
    button->setImageName(kMainSheet);
    button->setDrawMode(2);
    button->setNormalSliceName(QStringLiteral("Slice-picture-603_"));
    button->setDisableSliceName(QStringLiteral("Slice-picture-603_"));
    button->setHoverSliceName(QStringLiteral("Slice-PullDown-BG02"));
    button->setDownSliceName(QStringLiteral("Slice-PullDown-BG02"));
    button->setIconImageName(iconSheet);
    button->setIconSliceName(icons.value(0));
    // Three icons serve four states: the second one is used both for hovering and for pressing.
    button->setHoverIconSliceName(icons.value(1));
    button->setDownIconSliceName(icons.value(1));
    button->setDisabledIconSliceName(icons.value(2));
    button->setIconOffset(QPointF(3, 0));
    button->setToolTip(Localizer::string(toolTip));
    button->setAccessibleName(button->toolTip());
    button->setFixedSize(34, 26);
    return button;
}

MGPullDownButton *trackPullDown(QWidget *parent, const QString &name, const QString &accessibleName)
{
    auto *button = new MGPullDownButton(parent);
    button->setObjectName(name);
    button->setIconStyle(0);
    button->setDrawMode(2);
    button->setImageName(kMainSheet);
    using S = PullDownLook::State;
    button->setBackgroundSliceName(S::Normal, QStringLiteral("Slice-picture-603_"));
    button->setBackgroundSliceName(S::Disabled, QStringLiteral("Slice-picture-603_"));
    button->setBackgroundSliceName(S::Hovered, QStringLiteral("Slice-PullDown-BG02"));
    button->setBackgroundSliceName(S::Highlight, QStringLiteral("Slice-PullDown-BG02"));
    button->setArrowSliceName(S::Normal, QStringLiteral("Slice-picture-296_"));
    button->setArrowSliceName(S::Hovered, QStringLiteral("Slice-picture-296_"));
    button->setArrowSliceName(S::Disabled, QStringLiteral("Slice-PullDownArrow03"));
    button->setArrowSliceName(S::Highlight, QStringLiteral("Slice-PullDownArrow02"));
    button->setTitleColor(ThemeColor::hBStrokeNormalTextColor());
    button->setDisabledTitleColor(ThemeColor::hBStrokeNormalTextColor());
    button->setHighlightTitleColor(ThemeColor::hBStrokeDownTextColor());
    button->setAccessibleName(Localizer::string(accessibleName));
    button->setToolTip(button->accessibleName());
    // The pull-downs share their row with the VR pop-up: they give way before anything overlaps.
    button->setFixedHeight(24);
    button->setMinimumWidth(80);
    button->setMaximumWidth(140);
    button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    return button;
}

// These words have three uses: they are part of the labels' object names, the keys for the
// accessible texts, and the selector for the icon. Their order sets the place in the grid.
const QStringList kDetailNames
    = {QStringLiteral("Format"), QStringLiteral("Resolution"), QStringLiteral("Time"), QStringLiteral("Size")};

QString detailIconSlice(const QString &detail)
{
    if (detail == QLatin1String("Time"))
        return QStringLiteral("Slice-picture-131_");
    if (detail == QLatin1String("Resolution"))
        return QStringLiteral("Slice-picture-129_");
    if (detail == QLatin1String("Format"))
        return QStringLiteral("Slice-picture-127_");
    // What is left is "Size", the one name in kDetailNames not tested above.
    return QStringLiteral("Slice-picture-133_");
}

} // namespace

// The order matters: skin() works on widgets made by build(), and bindRow() fills them. build()
// and skin() already use m_row, so the row must not be null.
MediaItemView::MediaItemView(MediaItemViewCtrPtr row, QWidget *parent)
    : QWidget(parent)
    , m_row(std::move(row))
{
    Q_ASSERT(m_row);
    setFixedHeight(kRowHeight);
    setMinimumWidth(780);
    setAttribute(Qt::WA_Hover);
    build();
    skin();
    m_themeObserver = NotificationCenter::defaultCenter().addObserver(QString::fromLatin1(ThemeManager::kDidChange),
                                                                      nullptr, [this](const Notification &) {
                                                                          // Colours and slices are stored in palettes and
                                                                          // pixmaps as resolved values, so a theme change does
                                                                          // not reach them by itself. skin() renews the fixed
                                                                          // parts, the fill renews the thumbnail and applyLook
                                                                          // the status colours.
                                                                          skin();
                                                                          updateWithMediaItem();
                                                                          applyLook();
                                                                          update();
                                                                      });
    bindRow();
}

MediaItemView::~MediaItemView()
{
    // The children outlive this part of the object: a field that loses the focus while it is torn
    // down, or a row that reports meanwhile, must not reach it.
    m_title->setDelegate(nullptr);
    m_title->disconnect(this);
    // Cuts both signal connections to this view; the row is shared and may live on and keep
    // reporting.
    m_row->disconnect(this);
    m_trackControls.reset();
}

// Lets an existing view show another row, without building the widgets again. The old row is
// disconnected first, so that nothing done here to the title or the controls comes back as an
// update. Passing null or the row already shown changes nothing.
void MediaItemView::setRow(MediaItemViewCtrPtr row)
{
    Q_ASSERT(row);
    if (!row || row == m_row)
        return;
    m_row->disconnect(this);
    // The track controls and their windows belong to the old row.
    m_trackControls.reset();
    // A title being typed belonged to the old row: dropped, as Escape would.
    if (m_title->isEditable())
        m_title->setIsEditable(false);
    m_row = std::move(row);
    // Forgetting the entries makes the next fill build the VR menu from the new row's model
    // instead of just moving ticks.
    m_shownVREntries.clear();
    m_hovered = false;
    m_thumbnailHovered = false;
    bindRow();
}

// Connects the current row and brings the whole view in line with it. It is used by the
// constructor and by setRow, which has to disconnect the old row beforehand. The VR menu model is
// prepared before the fill, because fillVRPopUp reads it. The view starts out unselected.
void MediaItemView::bindRow()
{
    connect(m_row.get(), &MediaItemViewCtr::displayChanged, this, &MediaItemView::updateWithMediaItem);
    connect(m_row.get(), &MediaItemViewCtr::lookChanged, this, &MediaItemView::applyLook);
    m_row->initVRModeSettingMenu();
    updateWithMediaItem();
    applyLook();
    setSelected(false);
}

// --- building ----------------------------------------------------------------------------------------

void MediaItemView::build()
{
    auto *rowLayout = new QHBoxLayout(this);
    rowLayout->setContentsMargins(6, 8, 10, 8);
    rowLayout->setSpacing(8);

    // The merge locks link the row to its neighbours: the upper to the previous, the lower to the next.
    auto *locks = new QVBoxLayout;
    locks->setContentsMargins(0, 0, 0, 0);
    m_upperLock = sliceLabel(this, QStringLiteral("upperLock"));
    m_lowerLock = sliceLabel(this, QStringLiteral("lowerLock"));
    // Hidden locks keep their place, so rows with and without locks line up.
    for (QLabel *lock : {m_upperLock, m_lowerLock}) {
        lock->setFixedSize(16, 16);
        QSizePolicy policy = lock->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        lock->setSizePolicy(policy);
    }
    // Every picture of the row says what it stands for to a screen reader.
    m_upperLock->setAccessibleName(Localizer::string(QStringLiteral("Merged with the row above")));
    m_lowerLock->setAccessibleName(Localizer::string(QStringLiteral("Merged with the row below")));
    locks->addWidget(m_upperLock);
    locks->addStretch();
    locks->addWidget(m_lowerLock);
    rowLayout->addLayout(locks);
    rowLayout->addWidget(buildThumbnail(), 0, Qt::AlignVCenter);

    auto *middle = new QVBoxLayout;
    middle->setSpacing(4);
    m_title = new BXEditTitle(this);
    m_title->setObjectName(QStringLiteral("title"));
    m_title->setFont(systemFont(13));
    m_title->setFixedHeight(22);
    m_title->setDelegate(this);
    m_title->setAccessibleName(Localizer::string(QStringLiteral("Title")));
    connect(m_title, &BXEditTitle::editingEnded, this, &MediaItemView::titleEditingEnded);
    middle->addWidget(m_title);

    auto *boxes = new QHBoxLayout;
    boxes->setSpacing(6);
    m_sourceBox = buildDetailBox(true);
    m_targetBox = buildDetailBox(false);
    m_arrow = sliceLabel(this, QStringLiteral("arrow"));
    m_arrow->setFixedWidth(14);
    m_arrow->setAccessibleName(Localizer::string(QStringLiteral("Converted to")));
    m_formatButton = iconButton(this, QStringLiteral("format"), QStringLiteral("Format"),
                                {QStringLiteral("Slice-picture-260_"), QStringLiteral("Slice-picture-260_"),
                                 QStringLiteral("Slice-picture-262_"), QStringLiteral("Slice-picture-264_")},
                                QSize(40, 40));
    connect(m_formatButton, &QAbstractButton::clicked, this, [this] { m_row->clickChangeFormat(); });
    boxes->addWidget(m_sourceBox, 1);
    boxes->addWidget(m_arrow);
    boxes->addWidget(m_targetBox, 1);
    // Stays empty in the conversion and burn lists. applyListMode moves trim, crop and effect here
    // for the edit list.
    m_paramTools = new QHBoxLayout;
    m_paramTools->setSpacing(14);
    boxes->addLayout(m_paramTools);
    boxes->addWidget(m_formatButton, 0, Qt::AlignVCenter);
    middle->addLayout(boxes);

    auto *bottom = new QHBoxLayout;
    bottom->setSpacing(8);
    // Two pages share one place of fixed height, so the row keeps its shape when a run starts or
    // ends. applyLook picks the page.
    m_displayBox = new QStackedWidget(this);
    m_displayBox->setObjectName(QStringLiteral("displayBox"));
    m_displayBox->setFixedHeight(26);
    // Done side: the track pull-downs and the VR pop-up.
    m_subTitleView = new QWidget(m_displayBox);
    auto *tracks = new QHBoxLayout(m_subTitleView);
    tracks->setContentsMargins(0, 1, 0, 1);
    tracks->setSpacing(8);
    m_audioButton = trackPullDown(m_subTitleView, QStringLiteral("audioTracks"), QStringLiteral("Audio Track"));
    m_subtitleButton = trackPullDown(m_subTitleView, QStringLiteral("subtitles"), QStringLiteral("Subtitle"));
    m_vrPopUp = new CustomPopUpButton(m_subTitleView);
    m_vrPopUp->setObjectName(QStringLiteral("vrMode"));
    m_vrPopUp->setUseSystemDraw(true);
    m_vrPopUp->setAccessibleName(Localizer::string(QStringLiteral("Video Mode")));
    m_vrPopUp->setToolTip(m_vrPopUp->accessibleName());
    m_vrPopUp->setFixedSize(110, 24);
    // The heading goes before the menu is built, whether it opens on a press or by an accessible click.
    m_vrPopUp->installEventFilter(this);
    connect(m_vrPopUp, &QAbstractButton::pressed, this, [this] { m_row->menuWillOpen(); });
    // The menu hides before it reports a choice: the row hears of the close once that report is in.
    connect(m_vrPopUp->menu(), &CMMenu::menuDidClose, this,
            [this] { QTimer::singleShot(0, this, [this] { m_row->menuDidClose(); }); });
    tracks->addWidget(m_audioButton);
    tracks->addWidget(m_subtitleButton);
    tracks->addWidget(m_vrPopUp);
    tracks->addStretch();
    // Running side: the progress bar and its percentage.
    m_progressPage = new QWidget(m_displayBox);
    auto *progress = new QHBoxLayout(m_progressPage);
    progress->setContentsMargins(0, 0, 0, 0);
    m_progressBar = new CustomerProgressView(m_progressPage);
    m_progressBar->setObjectName(QStringLiteral("progress"));
    m_progressBar->setFixedHeight(8);
    // The percentage scale: the progress value from the row's look is set against this maximum.
    m_progressBar->setMaxValue(100);
    m_progressBar->setRedianLength(4);
    m_progressLabel = new QLabel(m_progressPage);
    m_progressLabel->setObjectName(QStringLiteral("progressText"));
    m_progressLabel->setFont(systemFont(11));
    m_progressLabel->setFixedWidth(40);
    m_progressLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    progress->addWidget(m_progressBar, 1, Qt::AlignVCenter);
    progress->addWidget(m_progressLabel);
    m_displayBox->addWidget(m_subTitleView);
    m_displayBox->addWidget(m_progressPage);
    bottom->addWidget(m_displayBox, 1);
    bottom->addWidget(buildEditBox());
    middle->addLayout(bottom);
    rowLayout->addLayout(middle, 1);

    rowLayout->addWidget(buildStatusArea());
    // What is built is the conversion list's arrangement: only the other lists re-arrange it.
    m_appliedViewType = 0;
}

// The play button and the edit mark are children of the frame and lie on top of the picture. The
// event filter on the frame tells the view when the pointer is over it, which decides whether the
// play button shows.
QWidget *MediaItemView::buildThumbnail()
{
    auto *frame = new ThumbnailFrame(this);
    frame->setObjectName(QStringLiteral("thumbnail"));
    frame->installEventFilter(this);
    m_thumbnail = frame;
    m_playButton = iconButton(frame, QStringLiteral("play"), QStringLiteral("Play"),
                              {QStringLiteral("Slice-picture-332_"), QStringLiteral("Slice-picture-332_"),
                               QStringLiteral("Slice-picture-334_"), QStringLiteral("Slice-picture-332_")},
                              QSize(28, 28));
    // Centres the 28 by 28 button in the 160 by 90 frame, at (66, 31).
    m_playButton->move((kThumbnailFrame.width() - 28) / 2, (kThumbnailFrame.height() - 28) / 2);
    m_playButton->hide();
    // Shown on hover, and while the keyboard is on it.
    m_playButton->installEventFilter(this);
    connect(m_playButton, &QAbstractButton::clicked, this, [this] {
        m_playButton->setFocus(Qt::MouseFocusReason);
        m_row->clickPlay();
    });
    m_editFlag = sliceLabel(frame, QStringLiteral("editFlag"));
    // Top right corner: x runs from 142 to 156, which leaves 4 units to the right edge, the same
    // as above the mark.
    m_editFlag->setGeometry(kThumbnailFrame.width() - 18, 4, 14, 14);
    m_editFlag->setAccessibleName(Localizer::string(QStringLiteral("Edited")));
    m_editFlag->hide();
    return frame;
}

// Builds the source or the target box from the same code. The prefix, "src" or "dst", plus the
// detail's name makes the object name, such as "srcFormat" for the text and "srcFormatIcon" for
// its icon. skin(), the fill and detailText find the labels by these names.
QWidget *MediaItemView::buildDetailBox(bool source)
{
    auto *box = new InfoBox(QStringLiteral("mediaInfoboxLineColor"), QStringLiteral("mediaInfoboxColor"), this);
    const QString side = source ? QStringLiteral("src") : QStringLiteral("dst");
    box->setObjectName(side + QStringLiteral("Box"));
    auto *grid = new QGridLayout(box);
    grid->setContentsMargins(8, 3, 8, 4);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(2);
    auto *caption = new QLabel(Localizer::string(source ? QStringLiteral("Source") : QStringLiteral("Target")), box);
    caption->setFont(systemFont(11));
    (source ? m_sourceCaption : m_targetCaption) = caption;
    grid->addWidget(caption, 0, 0, 1, 4);
    for (int i = 0; i < kDetailNames.size(); ++i) {
        const QString name = side + kDetailNames.at(i);
        QLabel *icon = sliceLabel(box, name + QStringLiteral("Icon"));
        icon->setFixedSize(14, 14);
        icon->setAccessibleName(Localizer::string(kDetailNames.at(i)));
        auto *text = new QLabel(box);
        text->setObjectName(name);
        text->setFont(systemFont(10));
        text->setMinimumWidth(40);
        const int row = 1 + i / 2, column = (i % 2) * 2;
        grid->addWidget(icon, row, column);
        grid->addWidget(text, row, column + 1);
    }
    // Columns 1 and 3 hold the texts and share the spare width; the icon columns stay narrow.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    return box;
}

QWidget *MediaItemView::buildEditBox()
{
    m_editBox = new InfoBox(QStringLiteral("mediaEditBoxColor"), QStringLiteral("mediaEditBoxColor"), this);
    m_editBox->setObjectName(QStringLiteral("editBox"));
    m_editBoxLayout = new QHBoxLayout(m_editBox);
    m_editBoxLayout->setContentsMargins(4, 0, 4, 0);
    m_editBoxLayout->setSpacing(4);
    const QSize editSize(26, 26);
    // No slices yet: these three look different in the edit list, so skin() names them according
    // to the list.
    m_trimButton = iconButton(m_editBox, QStringLiteral("trim"), QStringLiteral("Trim"), {}, editSize);
    m_cropButton = iconButton(m_editBox, QStringLiteral("crop"), QStringLiteral("Crop"), {}, editSize);
    m_effectButton = iconButton(m_editBox, QStringLiteral("effect"), QStringLiteral("Effect"), {}, editSize);
    m_subtitleEditButton
        = iconButton(m_editBox, QStringLiteral("subtitleEdit"), QStringLiteral("Subtitle"),
                     {QStringLiteral("kpx11-2-slicex5907x4efd-4-33"), QStringLiteral("kpx11-2-slicex5907x4efd-4-31"),
                      QStringLiteral("kpx11-2-slicex5907x4efd-4-35"), QStringLiteral("kpx11-2-slicex5907x4efd-4-37")},
                     editSize);
    // The slices of this button are on a sheet of their own, so the sheet set by iconButton is
    // replaced.
    m_subtitleEditButton->setImageName(QStringLiteral("multiTrack"));
    m_metadataButton
        = faceButton(m_editBox, QStringLiteral("metadata"), QStringLiteral("Fix Video Metadata"), kMainSheet,
                     {QStringLiteral("Slice-picture-1241_"), QStringLiteral("Slice-picture-1243_"),
                      QStringLiteral("Slice-picture-1245_")});
    m_compressButton = faceButton(
        m_editBox, QStringLiteral("compress"), QStringLiteral("Compress Video"), QStringLiteral("VCompress1"),
        {QStringLiteral("x5207x56fe-1-03"), QStringLiteral("x5207x56fe-1-05"), QStringLiteral("x5207x56fe-1-07")});
    const std::pair<MGHoverButton *, int> edits[]
        = {{m_trimButton, Trim}, {m_cropButton, Crop}, {m_effectButton, Effect}, {m_subtitleEditButton, SubtitleEdit}};
    for (const auto &[button, type] : edits) {
        m_editBoxLayout->addWidget(button);
        // The type is copied into a capture of its own, because a structured binding cannot be
        // captured by name before C++20.
        connect(button, &QAbstractButton::clicked, this, [this, type = type] { m_row->clickEdit(type); });
    }
    m_editBoxLayout->addWidget(m_metadataButton);
    m_editBoxLayout->addWidget(m_compressButton);
    connect(m_metadataButton, &QAbstractButton::clicked, this, [this] { m_row->clickSearchMetaData(); });
    connect(m_compressButton, &QAbstractButton::clicked, this, [this] { m_row->clickCompress(); });
    m_editBox->setFixedHeight(30);
    return m_editBox;
}

// Stacks three lines in a column of fixed width: badge and delete button, status picture and text,
// start and cancel button. The texts and the visibility of these parts are set by applyLook, which
// runs after the build.
QWidget *MediaItemView::buildStatusArea()
{
    auto *area = new QWidget(this);
    area->setObjectName(QStringLiteral("statusArea"));
    area->setFixedWidth(kStatusAreaWidth);
    auto *column = new QVBoxLayout(area);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    auto *top = new QHBoxLayout;
    m_smartBadge = sliceLabel(area, QStringLiteral("smartBadge"));
    m_smartBadge->setFixedSize(16, 16);
    m_deleteButton = iconButton(area, QStringLiteral("delete"), QStringLiteral("Delete"),
                                {QStringLiteral("Slice-picture-27_"), QStringLiteral("Slice-picture-27_"),
                                 QStringLiteral("Slice-picture-29_"), QStringLiteral("Slice-picture-29_")},
                                QSize(20, 20));
    connect(m_deleteButton, &QAbstractButton::clicked, this, [this] { m_row->clickDelete(); });
    m_deleteButton->installEventFilter(this);
    // Hidden buttons keep their place, so the row does not shift when they come and go.
    for (QWidget *w : {static_cast<QWidget *>(m_smartBadge), static_cast<QWidget *>(m_deleteButton)}) {
        QSizePolicy policy = w->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        w->setSizePolicy(policy);
    }
    top->addWidget(m_smartBadge);
    top->addStretch();
    top->addWidget(m_deleteButton);
    column->addLayout(top);

    auto *status = new QHBoxLayout;
    status->setSpacing(kStatusSpacing);
    m_statusImage = sliceLabel(area, QStringLiteral("statusImage"));
    m_statusImage->setFixedSize(kStatusImageWidth, kStatusImageWidth);
    m_statusLabel = new QLabel(area);
    m_statusLabel->setObjectName(QStringLiteral("status"));
    m_statusLabel->setFont(systemFont(13));
    status->addWidget(m_statusImage);
    status->addWidget(m_statusLabel, 1);
    column->addLayout(status);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    m_startButton = new MGHoverButton(area);
    m_startButton->setObjectName(QStringLiteral("start"));
    m_startButton->setButtonDisplayType(4);
    m_startButton->setTitle(Localizer::string(QStringLiteral("Convert")));
    m_startButton->setFixedSize(84, 26);
    connect(m_startButton, &QAbstractButton::clicked, this, [this] {
        m_startButton->setFocus(Qt::MouseFocusReason);
        m_row->clickStart();
    });
    m_cancelButton = new MGHoverButton(area);
    m_cancelButton->setObjectName(QStringLiteral("cancel"));
    m_cancelButton->setButtonDisplayType(4);
    m_cancelButton->setTitle(Localizer::string(QStringLiteral("Cancel")));
    m_cancelButton->setFixedSize(84, 26);
    connect(m_cancelButton, &QAbstractButton::clicked, this, [this] { m_row->clickCancel(); });
    buttons->addWidget(m_startButton);
    buttons->addWidget(m_cancelButton);
    buttons->addStretch();
    column->addLayout(buttons);
    column->addStretch();
    return area;
}

// Slices and colours of the current theme; again on every theme change.
void MediaItemView::skin()
{
    const bool editList = m_row->isEdit();
    const QStringList trim = editList
        ? QStringList {QStringLiteral("Slice-picture-1282_"), QStringLiteral("Slice-picture-1284_"),
                       QStringLiteral("Slice-picture-1286_"), QStringLiteral("Slice-picture-1288_")}
        : QStringList {QStringLiteral("Slice-picture-03_"), QStringLiteral("Slice-picture-05_"),
                       QStringLiteral("Slice-picture-07_"), QStringLiteral("Slice-picture-09_")};
    const QStringList crop = editList
        ? QStringList {QStringLiteral("Slice-picture-1290_"), QStringLiteral("Slice-picture-1292_"),
                       QStringLiteral("Slice-picture-1294_"), QStringLiteral("Slice-picture-1296_")}
        : QStringList {QStringLiteral("Slice-picture-11_"), QStringLiteral("Slice-picture-13_"),
                       QStringLiteral("Slice-picture-15_"), QStringLiteral("Slice-picture-17_")};
    const QStringList effect = editList
        ? QStringList {QStringLiteral("Slice-picture-1298_"), QStringLiteral("Slice-picture-1300_"),
                       QStringLiteral("Slice-picture-1302_"), QStringLiteral("Slice-picture-1304_")}
        : QStringList {QStringLiteral("Slice-picture-19_"), QStringLiteral("Slice-picture-21_"),
                       QStringLiteral("Slice-picture-23_"), QStringLiteral("Slice-picture-25_")};
    const std::pair<MGHoverButton *, const QStringList *> buttons[]
        = {{m_trimButton, &trim}, {m_cropButton, &crop}, {m_effectButton, &effect}};
    for (const auto &[button, slices] : buttons) {
        button->setNormalSliceName(slices->value(0));
        button->setHoverSliceName(slices->value(1));
        button->setDownSliceName(slices->value(2));
        button->setDisableSliceName(slices->value(3));
        button->update();
    }

    for (const char *side : {"src", "dst"}) {
        for (const QString &detail : kDetailNames) {
            const QString name = QString::fromLatin1(side) + detail;
            // The name comes from kDetailNames in the same way as in buildDetailBox, so both loops
            // reach the same labels.
            if (auto *icon = findChild<QLabel *>(name + QStringLiteral("Icon")))
                showSlice(icon, detailIconSlice(detail));
            if (auto *text = findChild<QLabel *>(name))
                colourLabel(text, QStringLiteral("commonTextColor"));
        }
    }
    for (QLabel *label : {m_sourceCaption, m_targetCaption, m_progressLabel})
        colourLabel(label, QStringLiteral("commonTextColor"));
    showSlice(m_upperLock, QStringLiteral("Slice-MergeLock"));
    showSlice(m_lowerLock, QStringLiteral("Slice-MergeLock"));
    showSlice(m_editFlag, QStringLiteral("Slice-picture-948_"));
    m_progressBar->setBgImage(ImageRef::slice(kMainSheet, QStringLiteral("Slice-picture-565_")));
    m_progressBar->setFillImage(ImageRef::slice(kMainSheet, QStringLiteral("Slice-picture-567_")));
    showSlice(m_arrow, m_selected ? QStringLiteral("Slice-picture-356_") : QStringLiteral("Slice-picture-358_"));
    // A field being edited keeps its editing look (and its focus and selection).
    if (!m_title->isEditable())
        m_title->setIsEditable(false);
}

// --- filling -----------------------------------------------------------------------------------------

void MediaItemView::updateWithMediaItem()
{
    // Bringing the VR mode up to date may report a change, which calls the fill again.
    if (m_filling)
        return;
    // While this is set, applyLook returns at once too. Signals the row sends during the fill are
    // thereby dropped, and the call at the end makes up for them.
    m_filling = true;
    MediaItemViewCtr &row = *m_row;
    const IM_MediaItemPtr item = row.mediaItem();
    applyListMode();

    // 1. VR mode and title.
    if (item)
        row.updateVideoMode(Extended::getVRMode(*item));
    fillVRPopUp();
    // Text the user is typing must not be replaced by an update that arrives meanwhile.
    if (!m_title->isEditable())
        m_title->setStringValue(row.titleFieldText());

    // 2-6. Details.
    const MediaItemDetails details = row.details();
    // Pairs the object names from buildDetailBox with the values of the row, so a new detail needs
    // an entry in both places.
    const std::pair<const char *, const QString *> texts[] = {
        {"srcResolution", &details.srcResolution},
        {"srcFormat", &details.srcFormat},
        {"srcSize", &details.srcSize},
        {"srcTime", &details.srcTime},
        {"dstResolution", &details.dstResolution},
        {"dstFormat", &details.dstFormat},
        {"dstSize", &details.dstSize},
        {"dstTime", &details.dstTime},
    };
    for (const auto &[name, text] : texts) {
        if (auto *label = findChild<QLabel *>(QString::fromLatin1(name)))
            label->setText(*text);
    }
    const std::pair<const char *, bool> resolutions[]
        = {{"srcResolution", details.srcResolutionShown}, {"dstResolution", details.dstResolutionShown}};
    for (const auto &[name, shown] : resolutions) {
        const QString label = QString::fromLatin1(name);
        // Used without a null check: buildDetailBox makes text and icon for "Resolution" on both
        // sides. Renaming that detail would break these two lines.
        findChild<QLabel *>(label)->setVisible(shown);
        findChild<QLabel *>(label + QStringLiteral("Icon"))->setVisible(shown);
    }
    m_metadataButton->setEnabled(details.metadataEnabled);
    m_compressButton->setEnabled(details.compressEnabled);

    // 7. Thumbnail.
    const MediaItemViewCtr::Thumbnail thumbnail = row.thumbnail();
    // Holds the illustration's name while one stands in for a missing picture and is empty when
    // the item has a picture of its own.
    m_thumbnailIllustration = thumbnail.image.isNull() ? thumbnail.illustration : QString();
    // buildThumbnail stores a ThumbnailFrame in m_thumbnail, which is what makes the cast valid.
    static_cast<ThumbnailFrame *>(m_thumbnail)
        ->setImage(thumbnail.image.isNull() ? UIManager::sliceNamedInIllustration(thumbnail.illustration)
                                            : thumbnail.image,
                   thumbnail.image.isNull());

    // 8. Tracks.
    plugTrackControls();

    // Controls that follow the run and the item.
    const bool idle = row.editControlsEnabled();
    m_trimButton->setEnabled(idle);
    m_cropButton->setEnabled(row.cropAndEffectEnabled());
    m_effectButton->setEnabled(row.cropAndEffectEnabled());
    m_subtitleEditButton->setEnabled(idle && item && item->hasVideo());
    m_subtitleButton->setEnabled(idle && item && item->hasVideo());
    m_audioButton->setEnabled(idle);
    m_vrPopUp->setEnabled(idle);
    m_formatButton->setEnabled(idle);
    // The format button, the VR pop-up and the tools for metadata and compression belong to the
    // conversion list. The edit and burn lists hide them whatever the row's own settings say.
    m_formatButton->setVisible(!row.isEdit() && !row.isBurn() && !row.formatButtonHidden());
    m_vrPopUp->setVisible(!row.isEdit() && !row.isBurn() && !row.vrPopUpHidden());
    m_metadataButton->setVisible(!row.isEdit() && !row.isBurn() && row.allowMetadata());
    m_compressButton->setVisible(!row.isEdit() && !row.isBurn());
    const MediaItemDetails::Locks locks = row.lockImages();
    m_upperLock->setVisible(locks.upper);
    m_lowerLock->setVisible(locks.lower);
    // The mark for edited items appears in the edit list, and there once the item has edits.
    m_editFlag->setVisible(row.isEdit() && row.hasEdited());
    m_filling = false;
    // m_filling has to be false by now, or this call would return without doing anything.
    applyLook();
}

// Makes the track controls on the first fill and again after setRow has dropped them, since they
// hold a reference to the row they were made for. Locking follows the row: when its edit controls
// are off, the pull-downs are disabled and open track windows close.
void MediaItemView::plugTrackControls()
{
    if (!m_trackControls)
        m_trackControls = std::make_unique<MediaItemTrackControls>(*m_row, *m_audioButton, *m_subtitleButton);
    m_trackControls->refresh();
    m_trackControls->setLocked(!m_row->editControlsEnabled());
}

// Arranges the widgets for one of three lists: 0 is conversion, 1 burn, 2 edit, and edit wins if
// the row reports both. Nothing happens while the list stays the same, so calling it with every
// fill costs little. The source box is hidden in the edit list, the target box in the burn list,
// and the arrow between them needs both.
void MediaItemView::applyListMode()
{
    const int viewType = m_row->isEdit() ? 2 : m_row->isBurn() ? 1 : 0;
    if (viewType == m_appliedViewType)
        return;
    m_appliedViewType = viewType;
    const bool burn = viewType == 1, edit = viewType == 2;
    m_sourceBox->setVisible(!edit);
    m_targetBox->setVisible(!burn);
    m_arrow->setVisible(viewType == 0);
    m_editBox->setVisible(!edit);
    m_audioButton->setVisible(!edit);
    m_subtitleButton->setVisible(!edit);
    // The edit list puts trim, crop and effect beside the target details, in its own slices.
    int index = 0;
    for (MGHoverButton *button : {m_trimButton, m_cropButton, m_effectButton}) {
        // The button is in one of the two layouts. Taking it out of both saves finding out which,
        // as removing a widget a layout does not hold has no effect.
        m_editBoxLayout->removeWidget(button);
        m_paramTools->removeWidget(button);
        if (edit) {
            button->setParent(this);
            m_paramTools->addWidget(button);
            button->setFixedSize(30, 30);
        } else {
            button->setParent(m_editBox);
            // Counting up from 0 puts trim, crop and effect back in front of the subtitle,
            // metadata and compress buttons that stayed in the box.
            m_editBoxLayout->insertWidget(index++, button);
            button->setFixedSize(26, 26);
        }
        // Changing a widget's parent hides it, so it has to be shown again.
        button->show();
    }
    m_startButton->setTitle(Localizer::string(edit ? QStringLiteral("Save") : QStringLiteral("Convert")));
    // The three moved buttons have different slices in the edit list.
    skin();
}

// Brings the VR pop-up in line with the row's menu model. If kinds and titles are the same as last
// time, only ticks are changed; otherwise the items are made anew. Without a model the pop-up
// stays as it is.
void MediaItemView::fillVRPopUp()
{
    const VRModeMenuModel *model = m_row->vrModeMenu();
    if (!model)
        return;
    // Compares kind and title but not the tick, as a moved tick must not count as a different
    // menu.
    const auto sameItems = [](const QList<VRModeMenuModel::Entry> &a, const QList<VRModeMenuModel::Entry> &b) {
        if (a.size() != b.size())
            return false;
        for (qsizetype i = 0; i < a.size(); ++i) {
            if (a.at(i).kind != b.at(i).kind || a.at(i).title != b.at(i).title)
                return false;
        }
        return true;
    };
    if (sameItems(model->entries(), m_shownVREntries)) {
        // Only the tick moved: the items stay, as one of them may be reporting the choice right now.
        for (qsizetype i = 0; i < model->entries().size(); ++i) {
            if (CMMenuItem *item = m_vrPopUp->itemAtIndex(int(i)))
                item->setState(model->entries().at(i).checked ? CMMenuItem::OnState : CMMenuItem::OffState);
        }
    } else {
        m_vrPopUp->removeAllItems();
        CMMenu *menu = m_vrPopUp->menu();
        // An action may run when the view has gone, hence the weak pointer. The row is looked up
        // through the view at that moment, so the action reaches the row then shown.
        QPointer<MediaItemView> self(this);
        for (const VRModeMenuModel::Entry &entry : model->entries()) {
            switch (entry.kind) {
            case VRModeMenuModel::Kind::Separator:
                menu->addSeparator();
                break;
            case VRModeMenuModel::Kind::Heading:
                menu->addItemWithTitle(Localizer::string(entry.title));
                break;
            case VRModeMenuModel::Kind::Setting:
                menu->addItemWithTitle(Localizer::string(entry.title), [self](CMMenuItem *) {
                    if (self)
                        self->m_row->openVideoModeSettingWindow();
                });
                break;
            case VRModeMenuModel::Kind::Mode: {
                // Mode texts are the same in every language; the choice is reported by the English one.
                const QString title = entry.title;
                // The title is captured by value, because the entry belongs to the model's list
                // and may not exist any more when the user clicks.
                CMMenuItem *item = menu->addItemWithTitle(title, [self, title](CMMenuItem *) {
                    if (self)
                        self->m_row->clickVRVideoModeSetting(title);
                });
                item->setState(entry.checked ? CMMenuItem::OnState : CMMenuItem::OffState);
                break;
            }
            }
        }
    }
    // A copy, kept for the comparison in the next fill.
    m_shownVREntries = model->entries();
    m_vrPopUp->selectItemAtIndex(model->selectedIndex());
}

// --- status area -------------------------------------------------------------------------------------

void MediaItemView::applyLook()
{
    if (m_filling)
        return;
    const MediaItemRowLook &look = m_row->look();
    // On the running side the status picture is hidden and its room goes to the text: 16 for the
    // picture and 4 for the gap make 20. A label width of 100 becomes 120.
    int statusWidth = look.statusLabelWidth + (look.side == MediaItemRowLook::Side::Running ? 20 : 0);
    QString wholeText = look.statusText;
    QString statusText = look.statusText;
    QString statusImage = look.statusImage;
    // A conversion that succeeded with a note (a file that came out short) is no plain success: a
    // warning mark and a few words in the room beside it say so, and the whole note reads under the
    // pointer and for assistive tools.
    const IM_ConvertTaskPtr task = m_row->converterItem();
    // The task is read only after a successful run, and a row without a task has an empty note.
    const QString note
        = m_row->converterStatus() == ConverterStatus::Successful && task ? task->resultNote() : QString();
    if (!note.isEmpty()) {
        wholeText = Localizer::string(note);
        statusText = Localizer::string(notedStatusWords(note));
        statusImage = kNotedSlice;
        // The room left beside the picture: 180 - 16 - 4 = 160.
        statusWidth = kStatusAreaWidth - kStatusImageWidth - kStatusSpacing;
    }
    // A failed conversion keeps its word; why it failed, in the app's words, reads under the pointer
    // and for assistive tools.
    const QString failure = m_row->converterStatus() == ConverterStatus::Failed && task
        ? Localizer::string(task->failureReason())
        : QString();
    // A text longer than its room ends in an ellipsis and reads whole in the tip.
    const QString shownStatus = QFontMetrics(m_statusLabel->font()).elidedText(statusText, Qt::ElideRight, statusWidth);
    m_statusLabel->setText(shownStatus);
    // A failure reason comes first. Otherwise a tip appears when the label does not show the whole
    // text, because it was shortened or a note was put in a few words.
    m_statusLabel->setToolTip(!failure.isEmpty() ? failure : shownStatus == wholeText ? QString() : wholeText);
    m_statusLabel->setAccessibleName(wholeText);
    m_statusLabel->setAccessibleDescription(failure);
    colourLabel(m_statusLabel, look.statusTextColor);
    showSlice(m_statusImage, statusImage);
    // Keeps the slice's name, since the pixmap on the label does not tell which slice it came
    // from.
    m_statusImageSlice = statusImage;
    // The running side puts the text where the image would be.
    m_statusImage->setVisible(!statusImage.isEmpty() && look.side != MediaItemRowLook::Side::Running);
    m_statusImage->setAccessibleName(wholeText);
    m_statusImage->setAccessibleDescription(failure);
    m_statusImage->setToolTip(m_statusLabel->toolTip());
    m_statusLabel->setFixedWidth(statusWidth);
    m_displayBox->setCurrentWidget(look.side == MediaItemRowLook::Side::Running ? m_progressPage : m_subTitleView);
    m_progressBar->setValue(float(look.progressValue));
    m_progressLabel->setText(look.progressText);

    const bool edit = m_row->isEdit(), burn = m_row->isBurn();
    // The burn list shows no start button. The edit list shows it at all times as Save, and the
    // conversion list follows the look.
    m_startButton->setVisible(!burn && (edit || look.startButtonVisible));
    const QString startTitle = Localizer::string(edit                          ? QStringLiteral("Save")
                                                     : look.startButtonResumes ? QStringLiteral("Resume")
                                                                               : QStringLiteral("Convert"));
    if (m_startButton->text() != startTitle)
        m_startButton->setTitle(startTitle);
    // Save becomes available once the item has edits; a conversion follows the look.
    m_startButton->setEnabled(edit ? m_row->hasEdited() : look.startButtonEnabled);
    m_cancelButton->setVisible(look.cancelButtonVisible);
    m_cancelButton->setEnabled(look.cancelButtonEnabled);
    showSlice(m_smartBadge,
              look.smartMarkOn ? QStringLiteral("Slice-picture-197_") : QStringLiteral("Slice-picture-193_"));
    m_smartBadge->setVisible(look.smartMarkVisible && !edit);
    m_smartBadge->setToolTip(look.smartMarkText);
    m_smartBadge->setAccessibleName(look.smartMarkText);
    updateActionButtons();
}

// The play button shows while the mouse is over the thumbnail, the delete button while it is over
// the row; neither while the row runs. A row being deleted keeps its delete button.
void MediaItemView::updateActionButtons()
{
    const bool actions = m_row->isCanShowActionBtn();
    // The focus counts like the pointer, so a button reached by keyboard does not vanish when the
    // mouse leaves.
    m_playButton->setVisible(actions && (m_thumbnailHovered || m_playButton->hasFocus()));
    m_deleteButton->setVisible(m_row->look().deleteButtonVisible
                               || (actions && (m_hovered || m_deleteButton->hasFocus())));
}

// Lists the controls the keyboard can go to right now, in reading order. Disabled and hidden ones
// are left out. The play and delete buttons are taken even while hidden, if the row allows them,
// because they appear as soon as they get the focus.
QList<QWidget *> MediaItemView::keyboardControls() const
{
    const bool actions = m_row->isCanShowActionBtn();
    QList<QWidget *> controls;
    auto add = [&](QWidget *w, bool shownOnHover = false) {
        // isVisibleTo asks whether the control would show if the row did, and takes hidden parents
        // into account. While the progress page is in front, the track pull-downs behind it
        // therefore drop out.
        if (w && w->isEnabled() && (w->isVisibleTo(this) || (shownOnHover && actions)))
            controls << w;
    };
    // In the order the row reads: the picture, the tools beside the details (the edit list puts trim,
    // crop and effect there), the format, the tracks and the video mode under them, the edit tools,
    // the status area's buttons.
    add(m_playButton, true);
    const auto addLaidOut = [&](const QLayout *layout) {
        for (int i = 0; i < layout->count(); ++i)
            add(layout->itemAt(i)->widget());
    };
    addLaidOut(m_paramTools);
    for (QWidget *w : {static_cast<QWidget *>(m_formatButton), static_cast<QWidget *>(m_audioButton),
                       static_cast<QWidget *>(m_subtitleButton), static_cast<QWidget *>(m_vrPopUp)})
        add(w);
    addLaidOut(m_editBoxLayout);
    add(m_startButton);
    add(m_cancelButton);
    add(m_deleteButton, true);
    return controls;
}

// --- selection, painting and the mouse -----------------------------------------------------------------

void MediaItemView::setSelected(bool selected)
{
    m_selected = selected;
    m_row->setIsSelected(selected);
    showSlice(m_arrow, selected ? QStringLiteral("Slice-picture-356_") : QStringLiteral("Slice-picture-358_"));
    m_thumbnailHovered = false;
    // A button the keyboard is on stays (hiding it would throw the focus elsewhere).
    m_playButton->setVisible(m_playButton->hasFocus());
    m_deleteButton->setVisible(m_row->look().deleteButtonVisible || m_deleteButton->hasFocus());
    update();
}

// Paints the whole background first and the dividing line over its lowest unit, so that the line
// stays visible on a selected row.
void MediaItemView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(),
               m_selected ? ThemeColor::tableViewSelete_Color().resolvedThemeColor()
                          : ThemeColor::tableViewcommon_Color().resolvedThemeColor());
    p.fillRect(QRect(0, height() - 1, width(), 1), ThemeColor::splitterLineColor().resolvedThemeColor());
}

void MediaItemView::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    m_hovered = true;
    updateActionButtons();
}

void MediaItemView::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    m_hovered = false;
    // Leaving the row means leaving the thumbnail inside it, so both marks are cleared together.
    m_thumbnailHovered = false;
    updateActionButtons();
}

// Watches three children: the thumbnail for the pointer, the play and delete buttons for the
// focus, and the VR pop-up for a mouse press. It changes visibility but takes no event away; the
// result comes from the base class, so the widgets still handle their events.
bool MediaItemView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_thumbnail) {
        if (event->type() == QEvent::Enter || event->type() == QEvent::Leave) {
            m_thumbnailHovered = event->type() == QEvent::Enter;
            updateActionButtons();
        }
    } else if ((watched == m_playButton || watched == m_deleteButton)
               && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        updateActionButtons();
    } else if (watched == m_vrPopUp && event->type() == QEvent::MouseButtonPress) {
        // The filter runs before the pop-up handles the press, so the row has prepared the menu by
        // the time it opens.
        m_row->menuWillOpen();
    }
    return QWidget::eventFilter(watched, event);
}

// --- title -------------------------------------------------------------------------------------------

bool MediaItemView::bxEditTitleShouldBeginEdit(BXEditTitle &field)
{
    if (!m_row->bxEditTitleShouldBeginEdit())
        return false;
    field.setStringValue(m_row->titleForEditing());
    return true;
}

// Hands the typed text to the row and leaves editing mode. What the field shows next comes from
// the row and not from the text, so a title the row did not take as typed is replaced.
void MediaItemView::titleEditingEnded(const QString &text)
{
    IM_Logger::debug(QStringLiteral("controlTextDidEndEditing"));
    m_row->endTitleEditing(text);
    m_title->setIsEditable(false);
    m_title->setStringValue(m_row->titleFieldText());
}

// --- modes and the metadata editor ---------------------------------------------------------------------

void MediaItemView::setIsBurn(bool burn)
{
    m_row->setIsBurn(burn);
    updateWithMediaItem();
}

void MediaItemView::setIsEdit(bool edit)
{
    m_row->setIsEdit(edit);
    updateWithMediaItem();
}

// Takes a picture chosen in the metadata editor. If it equals one of the two placeholder
// illustrations, the row is given a null image, so that a placeholder is not taken for a real
// picture.
void MediaItemView::metaDataInfoCtrlId3PictureDidChanged(const QImage &picture)
{
    const bool illustration = picture == UIManager::sliceNamedInIllustration(QStringLiteral("illustration-65_"))
        || picture == UIManager::sliceNamedInIllustration(QStringLiteral("illustration-63_"));
    m_row->metaDataInfoCtrlId3PictureDidChanged(illustration ? QImage() : picture);
}

// --- parts ---------------------------------------------------------------------------------------------

MGHoverButton *MediaItemView::editButton(EditButton which) const
{
    switch (which) {
    case Trim:
        return m_trimButton;
    case Crop:
        return m_cropButton;
    case Effect:
        return m_effectButton;
    case SubtitleEdit:
        return m_subtitleEditButton;
    }
    // Reached for a value outside the four named buttons, so callers should be ready for null.
    return nullptr;
}

QImage MediaItemView::thumbnailImage() const
{
    return static_cast<ThumbnailFrame *>(m_thumbnail)->image();
}

// Expects the full object name, such as "dstSize"; an unknown name gives an empty string.
QString MediaItemView::detailText(const QString &name) const
{
    const auto *label = findChild<QLabel *>(name);
    return label ? label->text() : QString();
}

bool MediaItemView::isDetailIconShown(const QString &name) const
{
    const auto *icon = findChild<QLabel *>(name + QStringLiteral("Icon"));
    // isHidden tells whether the icon itself was hidden, so the answer is right even before the
    // row is on screen. The two lock queries below use it for the same reason.
    return icon && !icon->isHidden();
}

bool MediaItemView::isLowerLockShown() const
{
    return !m_lowerLock->isHidden();
}

bool MediaItemView::isUpperLockShown() const
{
    return !m_upperLock->isHidden();
}

// Asks which page is in front, so it holds even if the row itself is not on screen.
bool MediaItemView::isProgressShown() const
{
    return m_displayBox->currentWidget() == m_progressPage;
}
