/*
 * Draws one row of a file list and turns its clicks and title edits into delegate calls. The
 * node's record, the display type and a file check are condensed into look_, which painting, child
 * placement and the action strip all read. Setting a node, a type or the task flag runs
 * displayViewCtroller, which rebuilds look_, lays out the children and asks for a repaint. The
 * strip and the play button come from outside and can move to another row, so most code here first
 * checks that they are still children of this one. Messages go through send(), which needs both a
 * delegate and a node.
 */
#include "DownloadedItemViewCtrl.h"

#include "ConvertDialogs.h"
#include "DownloadNode.h"
#include "DownloadedActionViewCtrl.h"
#include "DownloadedItem.h"
#include "DownloadedItemViewCtrlDelegate.h"
#include "FileOperations.h"
#include "HoverTableRowView.h"
#include "Localizer.h"
#include "NotificationCenter.h"
#include "OwnImage.h"
#include "SkinButton.h"
#include "SliceAssistant.h"
#include "ThemeColor.h"
#include "UIManager.h"
#include "ViewDrawing.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

const QString kMain = QStringLiteral("MainSlice");

// The row's fixed places (points, y down, in a row 81 high); the lines' tops are the look's.
constexpr qreal kTitleX = 174;
constexpr qreal kTitleHeight = 24;
// Room kept at the right end of the title and of a running task's bar for the action strip and the
// show-in-Finder button.
constexpr qreal kRightReserve = 270 + 40;
// The start button of a transfer row: "Transfer", or "Retry" after a failure.
constexpr int kTransferButtonWidth = 96;

QColor named(const char *name)
{
    return ThemeColor::colorWithSelector(QString::fromLatin1(name)).resolvedThemeColor();
}

// The words of the transfer row's start button, also what its tip and assistive tools say (not the tip
// of the convert button it was before).
void titleStartButton(SkinButton *button, const QString &title)
{
    button->setTitle(title);
    button->setAccessibleName(title);
    button->setToolTip(title);
}

// The disabled state uses the normal picture, so a disabled button looks like an idle one.
void skinStates(SkinButton *button, const QString &normal, const QString &hover, const QString &down)
{
    button->setNormalSliceName(normal);
    button->setHoverSliceName(hover);
    button->setDownSliceName(down);
    button->setDisableSliceName(normal);
}

// One detail of the second line: an icon and its text; returns the x after it.
qreal drawDetail(QPainter &p, qreal x, qreal y, const QString &slice, const QString &text, const QFontMetricsF &metrics)
{
    SliceAssistant::drawImage(p, QRectF(x, y + 1, 14, 14), slice, kMain);
    x += 19;
    // The icon takes 14 points and a gap of 5, and 18 follow the text. From x 174 a text 40 wide
    // starts at 193 and the next detail at 251. resultPlace() repeats this sum without drawing.
    const qreal width = metrics.horizontalAdvance(text);
    p.drawText(QRectF(x, y, width + 2, 16), Qt::AlignLeft | Qt::AlignVCenter, text);
    return x + width + 18;
}

} // namespace

DownloadedItemViewCtrl::DownloadedItemViewCtrl(QWidget *parent)
    : QWidget(parent)
{
    build();
}

DownloadedItemViewCtrl::DownloadedItemViewCtrl(const Node &node, QWidget *parent)
    : QWidget(parent)
{
    // The children must exist before a node is set, because showing the node places and hides
    // them.
    build();
    setDownloadNode(node);
}

DownloadedItemViewCtrl::~DownloadedItemViewCtrl()
{
    // A strip that sits here goes with the row; it must not call back into a row being destroyed.
    if (actionCtrl_ && actionCtrl_->delegate() == this)
        actionCtrl_->setDelegate(nullptr);
}

void DownloadedItemViewCtrl::build()
{
    setObjectName(QStringLiteral("DownloadedItemViewCtrl"));
    resize(800, kRowHeight);

    titleField_ = new QLineEdit(this);
    titleField_->setFrame(false);
    titleField_->setFont(ViewDrawing::systemFont(13));
    titleField_->setAccessibleName(Localizer::string(QStringLiteral("Title")));
    titleField_->hide();
    // The filter lets the row see Escape before the field does; see eventFilter.
    titleField_->installEventFilter(this);
    // Qt emits this on Return and also when the field loses focus, so clicking elsewhere keeps the
    // typed title. A second signal for the same edit is stopped by the editing_ check.
    connect(titleField_, &QLineEdit::editingFinished, this, [this] { endTitleEditing(true); });

    showFinderBtn_ = SkinButton::iconButton(this, Localizer::string(QStringLiteral("Show in Finder")));
    connect(showFinderBtn_, &QAbstractButton::clicked, this, [this] {
        // The delegate answers true when it has dealt with the click itself; without a delegate,
        // or on false, the row reveals the file.
        if (!delegate_ || !delegate_->showFileButtonClicked(*this, downloadNode()))
            showInFinder();
    });

    startBtn_ = new SkinButton(this);
    startBtn_->setFocusPolicy(Qt::NoFocus);
    startBtn_->hide();
    connect(startBtn_, &QAbstractButton::clicked, this, [this] {
        // The meaning of the start button depends on the display type: 4 starts a transfer, 1 sets
        // the record's status to 0 and refreshes the row without telling the delegate, and other
        // types start a conversion.
        if (displayType_ == 4) {
            send(&DownloadedItemViewCtrlDelegate::downloadedItemStartTransfer);
        } else if (displayType_ == 1) {
            if (const Node node = downloadNode(); node && node->downloadItem())
                node->downloadItem()->setStatus(0);
            displayViewCtroller();
        } else {
            send(&DownloadedItemViewCtrlDelegate::downloadedItemStartConverter);
        }
        // This comes after the branches because displayViewCtroller() resets the strip to the
        // row's own layout and would undo it.
        if (actionCtrl_)
            actionCtrl_->displayWithConverter();
    });

    pauseBtn_ = SkinButton::iconButton(this, Localizer::string(QStringLiteral("Pause")));
    pauseBtn_->hide();
    connect(pauseBtn_, &QAbstractButton::clicked, this, [this] {
        // The button's picture is its state: mainform-769 means that the next press resumes.
        // Whoever renames that slice must change this test and the skinning below together.
        const bool resume = pauseBtn_->normalSliceName() == QLatin1String("mainform-769");
        send(resume ? &DownloadedItemViewCtrlDelegate::taskItemWillResume
                    : &DownloadedItemViewCtrlDelegate::taskItemWillPause);
        // The name tells what the next press will do, so after a resume the button reads Pause.
        const QString name = Localizer::string(resume ? QStringLiteral("Pause") : QStringLiteral("Resume"));
        if (resume)
            skinStates(pauseBtn_, QStringLiteral("mainform-761"), QStringLiteral("mainform-762"),
                       QStringLiteral("mainform-763"));
        else
            skinStates(pauseBtn_, QStringLiteral("mainform-769"), QStringLiteral("mainform-770"),
                       QStringLiteral("mainform-771"));
        pauseBtn_->setToolTip(name);
        pauseBtn_->setAccessibleName(name);
    });

    cancelBtn_ = SkinButton::iconButton(this, Localizer::string(QStringLiteral("Cancel")));
    cancelBtn_->hide();
    connect(cancelBtn_, &QAbstractButton::clicked, this, [this] {
        // The delegate hears of the cancel first; then the strip gets the idle layout that fits
        // the display type. Types other than 1, 3 and 4 leave the strip as it is.
        send(&DownloadedItemViewCtrlDelegate::taskItemWillDelete);
        if (!actionCtrl_)
            return;
        if (displayType_ == 4)
            actionCtrl_->displayWithOnlyDelete();
        else if (displayType_ == 3)
            actionCtrl_->displayWithConverter();
        else if (displayType_ == 1)
            actionCtrl_->displayWithDownloaed();
    });

    // Must come after the children are made: theme() skins them and ends in setDisplayType(),
    // which lays out the whole row.
    theme();
    themeObserver_ = NotificationCenter::defaultCenter().addObserver(QStringLiteral("kAppThemeDidChange"), nullptr,
                                                                     [this](const Notification &) { theme(); });
}

void DownloadedItemViewCtrl::theme()
{
    skinStates(showFinderBtn_, QStringLiteral("Slice-picture-467_"), QStringLiteral("Slice-picture-469_"),
               QStringLiteral("Slice-picture-473_"));
    skinStates(cancelBtn_, QStringLiteral("mainform-745"), QStringLiteral("mainform-746"),
               QStringLiteral("mainform-747"));
    skinStates(pauseBtn_, QStringLiteral("mainform-761"), QStringLiteral("mainform-762"),
               QStringLiteral("mainform-763"));
    QPalette pal = titleField_->palette();
    pal.setColor(QPalette::Text, named("commonTextColor"));
    pal.setColor(QPalette::Base, named("boxContentColor"));
    titleField_->setPalette(pal);
    // Setting the same type again skins the start button anew and, through displayViewCtroller(),
    // repaints the row in the new colours.
    setDisplayType(displayType_);
}

void DownloadedItemViewCtrl::setDisplayType(int type)
{
    displayType_ = type;
    if (type == 4) {
        startBtn_->setButtonDisplayType(2);
        titleStartButton(startBtn_, Localizer::string(QStringLiteral("Transfer")));
    } else {
        // Undoes what type 4 set up, title included, since a row can change its type and these
        // types show a picture alone.
        startBtn_->setButtonDisplayType(0);
        startBtn_->setImageName(kMain);
        startBtn_->setDrawMode(0);
        startBtn_->setTitle(QString());
        if (type == 3)
            skinStates(startBtn_, QStringLiteral("mainform-712"), QStringLiteral("mainform-714"),
                       QStringLiteral("mainform-716"));
        else
            skinStates(startBtn_, QStringLiteral("mainform-745"), QStringLiteral("mainform-746"),
                       QStringLiteral("mainform-747"));
        const QString name = Localizer::string(QStringLiteral("Convert"));
        startBtn_->setToolTip(name);
        startBtn_->setAccessibleName(name);
    }
    displayViewCtroller();
}

void DownloadedItemViewCtrl::setIsTaskNeedCancle(bool on)
{
    // The flag is an input of look_, so the look has to be built again for it to show.
    isTaskNeedCancle_ = on;
    displayViewCtroller();
}

void DownloadedItemViewCtrl::setDownloadNode(const Node &node)
{
    // An open edit ends before node_ changes, so the delegate gets the old title together with the
    // old node. Setting the same node again leaves the edit open.
    if (editing_ && node != downloadNode())
        endTitleEditing(false);
    node_ = node;
    displayViewCtroller();
}

void DownloadedItemViewCtrl::displayViewCtroller()
{
    const Node node = downloadNode();
    const std::shared_ptr<DownloadedItem> record = node ? node->downloadItem() : nullptr;
    if (!record) {
        // A row without a record falls back to an empty look, so nothing of the previous record
        // stays on screen when the row is reused.
        look_ = DownloadedItemRowLook();
        look_.showFinderVisible = false;
        look_.cancelVisible = false;
        thumbnail_ = QImage();
        isDefautThum_ = true;
    } else {
        // The file check and the thumbnail are read again on each refresh. fileCheck_ and
        // thumbnailSource_, when set, replace the disk access.
        const bool exists = fileCheck_ ? fileCheck_(record->filePath()) : QFileInfo::exists(record->filePath());
        look_ = DownloadedItemRowLook::of(*record, displayType_, exists, isTaskNeedCancle_);
        QImage picture;
        if (!look_.thumbnailPath.isEmpty())
            picture = thumbnailSource_ ? thumbnailSource_(look_.thumbnailPath)
                                       : OwnImage::readOwnOrChosen(look_.thumbnailPath);
        thumbnail_ = picture;
        // A picture that cannot be read gives a null image, and paintEvent then draws the
        // illustration instead.
        isDefautThum_ = picture.isNull();
    }
    // From here on look_ must be complete: the strip's layout, the start button's frame and the
    // title's place are all taken from it.
    showPlayButton_ = look_.side == DownloadedItemRowLook::Side::Information;
    if (playBtn_ && playBtn_->parentWidget() == this)
        playBtn_->setVisible(showPlayButton_ && record);
    // actionCtrl_ stays set after the strip has moved on, so the parent tells whether it still
    // sits here. Without this test a refresh would change the strip of another row.
    if (actionCtrl_ && actionCtrl_->parentWidget() == this)
        resetActionView();
    layoutChildren();
    update();
}

void DownloadedItemViewCtrl::setHighlighted(bool on)
{
    if (highlighted_ == on)
        return;
    highlighted_ = on;
    update();
}

void DownloadedItemViewCtrl::setFixedActionLayout(std::optional<DownloadedItemRowLook::ActionLayout> layout)
{
    // An empty value hands the choice back to look_, as actionLayout() reads it.
    fixedActionLayout_ = layout;
    resetActionView();
}

void DownloadedItemViewCtrl::setThumbnail(const QImage &image)
{
    // The image lasts until the next displayViewCtroller(), which sets the thumbnail from the
    // record again.
    thumbnail_ = image;
    isDefautThum_ = image.isNull();
    update();
}

QRectF DownloadedItemViewCtrl::thumbnailRect() const
{
    // In a row 81 high the top is 81 - 5 - 70 = 6. The box ends at x 154, 20 points before the
    // title.
    return QRectF(28, kRowHeight - 5 - 70, 126, 70);
}

bool DownloadedItemViewCtrl::resultOnOwnLine() const
{
    // When the result needs a line to itself, the title and the details get other tops, and both
    // ask here so that they move together.
    return look_.side == DownloadedItemRowLook::Side::Information && look_.resultVisible && resultPlace().ownLine;
}

QRectF DownloadedItemViewCtrl::titleRect() const
{
    // A row 800 wide gives the title 800 - 174 - 310 = 316 points. At 500 only 16 would be left,
    // so the minimum of 80 applies.
    return QRectF(kTitleX, DownloadedItemRowLook::titleTop(resultOnOwnLine()),
                  std::max<qreal>(80, width() - kTitleX - kRightReserve), kTitleHeight);
}

bool DownloadedItemViewCtrl::startButtonShown() const
{
    return look_.startVisible && look_.side == DownloadedItemRowLook::Side::Information && downloadNode();
}

QRect DownloadedItemViewCtrl::startButtonFrame() const
{
    if (displayType_ == 4) {
        // Beside the buttons the strip shows for the row, so that the row's words have the room before it.
        const qreal reach = DownloadedItemRowLook::actionStripReach(actionLayout());
        // With a row 800 wide and a strip reach of 50, the button runs from 642 to 738, which
        // leaves 12 points before the strip's buttons.
        return QRect(int(width() - reach) - 12 - kTransferButtonWidth, 27, kTransferButtonWidth, 28);
    }
    return QRect(width() - 270 - 16 - 26, 27, 26, 26);
}

DownloadedItemRowLook::ActionLayout DownloadedItemViewCtrl::actionLayout() const
{
    return fixedActionLayout_.value_or(look_.actionLayout);
}

// Works out where the result text goes by adding up the widths of the details before it. It must
// not call titleRect(): that asks resultOnOwnLine(), which calls back here, and the two would
// never end.
DownloadedItemRowLook::ResultPlace DownloadedItemViewCtrl::resultPlace() const
{
    // After the details drawn before it, as paintEvent draws them.
    const QFontMetricsF metrics(ViewDrawing::systemFont(12));
    qreal x = kTitleX;
    // The 19 and 18 are the steps drawDetail() takes before and after a text. If one side changes
    // alone, the result overlaps the details or stands apart from them.
    const auto after = [&](const QString &detail) { x += 19 + metrics.horizontalAdvance(detail) + 18; };
    after(look_.timeText);
    after(look_.sizeText);
    if (!look_.typeText.isEmpty())
        after(look_.typeText);
    if (look_.resolutionVisible)
        after(look_.resolutionText);
    // The words end before what is to their right: the start button (Retry, Transfer...) when it shows,
    // else the buttons of the action strip (which the row under the mouse gets). A long text goes on a
    // line of its own, and is cut only where that is too short; it reads whole in the row's tip.
    qreal right = width() - DownloadedItemRowLook::actionStripReach(actionLayout()) - 8;
    if (startButtonShown())
        right = std::min<qreal>(right, startButtonFrame().left() - 8);
    // The 2 extra points are slack against rounding, and shownResultText() compares with the same
    // sum. An empty text asks for no width.
    const qreal wanted = look_.resultText.isEmpty() ? 0 : metrics.horizontalAdvance(look_.resultText) + 2;
    return DownloadedItemRowLook::placeResult(kTitleX, x, right, wanted);
}

QRectF DownloadedItemViewCtrl::resultTextRect() const
{
    return resultPlace().text;
}

QRectF DownloadedItemViewCtrl::resultMarkRect() const
{
    return resultPlace().mark;
}

QString DownloadedItemViewCtrl::shownResultText() const
{
    const QFontMetricsF metrics(ViewDrawing::systemFont(12));
    const QRectF rect = resultTextRect();
    // The rectangle is as wide as the whole text when it fits: given whole, not measured again.
    if (rect.width() >= metrics.horizontalAdvance(look_.resultText) + 2)
        return look_.resultText;
    return metrics.elidedText(look_.resultText, Qt::ElideRight, rect.width());
}

void DownloadedItemViewCtrl::layoutChildren()
{
    const QRectF title = titleRect();
    titleField_->setGeometry(title.toRect());
    const qreal textWidth = QFontMetricsF(ViewDrawing::systemFont(13)).horizontalAdvance(look_.title);
    // The text width is that of the whole title, which can be more than the title's rectangle
    // holds, so both widths are passed.
    const qreal finderX = DownloadedItemRowLook::showFileButtonX(title.x(), title.width(), textWidth, editing_);
    showFinderBtn_->setGeometry(int(finderX), int(title.center().y() - 13), 26, 26);
    showFinderBtn_->setVisible(look_.showFinderVisible && !editing_
                               && look_.side == DownloadedItemRowLook::Side::Information);

    const bool task = look_.side == DownloadedItemRowLook::Side::Task;
    // In a row 800 wide this is 514: cancel starts at 488 and pause at 452, 10 points apart. The
    // small start button shares the place of cancel; they never show together, as one belongs to
    // the information side and the other to the task side.
    const int buttonsRight = width() - 270 - 16;
    startBtn_->setGeometry(startButtonFrame());
    startBtn_->setVisible(startButtonShown());
    // setDisplayType() has put "Transfer" on the button; the look may ask for other words, and
    // they are set only when they differ.
    if (displayType_ == 4 && !look_.startTitle.isEmpty() && startBtn_->text() != look_.startTitle) {
        titleStartButton(startBtn_, look_.startTitle); // "Transfer", or "Retry" after a failure
    }
    // The whole reason of a failure, also where the row has no room to show it all.
    const QString tip
        = look_.side == DownloadedItemRowLook::Side::Information && look_.resultVisible ? look_.resultText : QString();
    if (toolTip() != tip)
        setToolTip(tip);
    cancelBtn_->setGeometry(buttonsRight - 26, 27, 26, 26);
    cancelBtn_->setVisible(task && look_.cancelVisible);
    pauseBtn_->setGeometry(buttonsRight - 26 - 36, 27, 26, 26);
    pauseBtn_->setVisible(task && look_.pauseVisible);
    if (playBtn_ && playBtn_->parentWidget() == this) {
        const QRectF thumb = thumbnailRect();
        playBtn_->setGeometry(int(thumb.center().x() - 14), int(thumb.center().y() - 14), 28, 28);
    }
}

void DownloadedItemViewCtrl::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutChildren();
    // The strip hangs on the right edge and has to follow the width, but only while it belongs to
    // this row.
    if (actionCtrl_ && actionCtrl_->parentWidget() == this)
        actionCtrl_->setGeometry(DownloadedItemRowLook::actionViewFrame(width()).toRect());
}

void DownloadedItemViewCtrl::paintEvent(QPaintEvent *)
{
    if (!downloadNode())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const qreal h = height();

    // The thumbnail: the file's picture fitted into its box, or the illustration.
    const QRectF thumb = thumbnailRect();
    QPainterPath clip;
    clip.addRoundedRect(thumb, 4, 4);
    // The rounded clip is for the thumbnail alone; the restore below lifts it before the texts are
    // drawn.
    p.save();
    p.setClipPath(clip);
    p.fillRect(thumb, named("boxContentColor"));
    if (!thumbnail_.isNull()) {
        QSizeF size = ViewDrawing::pointSize(thumbnail_);
        // Keeps the picture's proportions and also enlarges a small one. A 1920 by 1080 picture
        // becomes about 124.4 by 70, so a strip of the box colour under 1 point wide stays on each
        // side.
        size.scale(thumb.size(), Qt::KeepAspectRatio);
        const QRectF target(thumb.center().x() - size.width() / 2, thumb.center().y() - size.height() / 2, size.width(),
                            size.height());
        p.drawImage(target, thumbnail_);
    } else {
        SliceAssistant::drawImage(p, thumb, look_.defaultThumbnailSlice, QStringLiteral("illustration"));
    }
    p.restore();

    const QColor text = named(highlighted_ ? "rowSelectedTextColor" : "commonTextColor");
    // While the title is edited the field stands in its place, and a painted title could show
    // around it.
    if (!editing_) {
        p.setFont(ViewDrawing::systemFont(13));
        p.setPen(text);
        const QRectF title = titleRect();
        // Cut in the middle, so that both the start and the end of a long name stay readable.
        const QString elided = QFontMetricsF(p.font()).elidedText(look_.title, Qt::ElideMiddle, title.width());
        p.drawText(title, Qt::AlignLeft | Qt::AlignVCenter, elided);
    }

    const QFont small = ViewDrawing::systemFont(12);
    const QFontMetricsF metrics(small);
    p.setFont(small);
    if (look_.side == DownloadedItemRowLook::Side::Information) {
        if (!look_.fileStateSlice.isEmpty())
            SliceAssistant::drawImage(p, QRectF(6, (h - 16) / 2, 16, 16), look_.fileStateSlice, kMain);
        QColor detail = text;
        // The details use the title's colour at 80 % of its opacity, so they follow the highlight
        // as well.
        detail.setAlphaF(detail.alphaF() * 0.8f);
        p.setPen(detail);
        // Must use the same own-line answer as titleRect(), or the two lines could run into each
        // other.
        const qreal y = DownloadedItemRowLook::detailsTop(resultOnOwnLine());
        qreal x = kTitleX;
        x = drawDetail(p, x, y, QStringLiteral("Slice-picture-131_"), look_.timeText, metrics);
        x = drawDetail(p, x, y, QStringLiteral("Slice-picture-133_"), look_.sizeText, metrics);
        if (!look_.typeText.isEmpty())
            x = drawDetail(p, x, y, QStringLiteral("Slice-picture-127_"), look_.typeText, metrics);
        if (look_.resolutionVisible)
            x = drawDetail(p, x, y, QStringLiteral("Slice-picture-129_"), look_.resolutionText, metrics);
        if (look_.resultVisible) {
            const DownloadedItemRowLook::ResultPlace place = resultPlace();
            SliceAssistant::drawImage(p, place.mark, look_.resultSlice, kMain);
            // On a selected row the words take the selection's text colour: the result colours are
            // made for the list's background, and one of them is the selection's own.
            p.setPen(highlighted_ ? text : ThemeColor::colorWithSelector(look_.resultColor).resolvedThemeColor());
            p.drawText(place.text, Qt::AlignLeft | Qt::AlignVCenter, shownResultText());
        }
    } else {
        // The task: a bar with its percentage, the state below it.
        const qreal barWidth = std::max<qreal>(60, width() - kTitleX - kRightReserve - 60);
        const qreal detailsY = DownloadedItemRowLook::detailsTop(false);
        // In a row 800 wide the bar is 800 - 174 - 310 - 60 = 256 points long. The 60 taken off
        // hold the percentage: a gap of 8 and 52 for its text.
        const QRectF track(kTitleX, detailsY - 4, barWidth, 6);
        p.setPen(Qt::NoPen);
        p.setBrush(named("slotColor"));
        p.drawRoundedRect(track, 3, 3);
        p.setBrush(named("accentColor"));
        // Progress outside 0 to 100 is clamped, so the fill never leaves the track: 25 fills 64 of
        // 256 points and 130 fills all of it.
        const qreal filled = track.width() * std::clamp(look_.progress, 0, 100) / 100.0;
        // At zero nothing is drawn, as even an empty rounded shape has no place on the track.
        if (filled > 0)
            p.drawRoundedRect(QRectF(track.topLeft(), QSizeF(filled, track.height())), 3, 3);
        p.setBrush(Qt::NoBrush);
        p.setPen(text);
        p.drawText(QRectF(track.right() + 8, track.center().y() - 8, 52, 16), Qt::AlignLeft | Qt::AlignVCenter,
                   look_.percentText);
        QString state = look_.statusText;
        if (!look_.secondStatusText.isEmpty())
            state += QStringLiteral("   ") + look_.secondStatusText;
        p.drawText(QRectF(kTitleX, detailsY + 6, barWidth, 16), Qt::AlignLeft | Qt::AlignVCenter, state);
    }
    DrawSeparatorInRect(p, QRectF(10, h - 1, width() - 20, 1));
}

void DownloadedItemViewCtrl::addActionView(DownloadedActionViewCtrl *strip)
{
    if (!strip)
        return;
    actionCtrl_ = strip;
    // From now on presses on the strip come to this row; a strip has one delegate, so the row it
    // sat on before no longer gets them.
    strip->setDelegate(this);
    if (strip->parentWidget() != this)
        strip->setParent(this);
    resetActionView();
    // Qt hides a widget when its parent changes, so the strip has to be shown again; raising it
    // keeps it above the row's other children.
    strip->show();
    strip->raise();
}

DownloadedActionViewCtrl *DownloadedItemViewCtrl::actionView() const
{
    return actionCtrl_;
}

void DownloadedItemViewCtrl::resetActionView()
{
    if (!actionCtrl_)
        return;
    actionCtrl_->setGeometry(DownloadedItemRowLook::actionViewFrame(width()).toRect());
    // A layout fixed from outside wins over the one look_ chose, and a direct displayWith call
    // made earlier is replaced.
    actionCtrl_->displayWith(actionLayout());
}

void DownloadedItemViewCtrl::addPlayBtn(QAbstractButton *button)
{
    if (!button)
        return;
    // When a different button takes over, the old one must stop reporting its clicks to this row.
    if (playBtn_ && playBtn_ != button)
        disconnect(playBtn_, nullptr, this, nullptr);
    if (button->parentWidget() != this) {
        disconnect(button, &QAbstractButton::clicked, nullptr, nullptr);
        button->setParent(this);
    }
    if (!playBtn_ || playBtn_ != button)
        connect(button, &QAbstractButton::clicked, this,
                [this] { send(&DownloadedItemViewCtrlDelegate::playWillStart); });
    playBtn_ = button;
    layoutChildren();
    // The play button shows only on the information side and with a node; during a task it stays
    // hidden.
    button->setVisible(showPlayButton_ && downloadNode());
    button->raise();
}

void DownloadedItemViewCtrl::beginTitleEditing()
{
    if (editing_ || !downloadNode())
        return;
    // Set before the layout call below, which hides the show-in-Finder button while a title is
    // edited, and before the repaint, which then leaves the title out.
    editing_ = true;
    // Kept apart from the field, so that a cancelled edit can report the title as it was.
    titleBeforeEditing_ = look_.title;
    titleField_->setText(look_.title);
    titleField_->setReadOnly(false);
    titleField_->show();
    titleField_->raise();
    titleField_->setFocus(Qt::OtherFocusReason);
    titleField_->selectAll();
    layoutChildren();
    update();
}

void DownloadedItemViewCtrl::endTitleEditing(bool keep)
{
    if (!editing_)
        return;
    // Cleared first: hiding a field that has the focus can make it emit editingFinished, which
    // leads back here and must find the edit already over.
    editing_ = false;
    const QString text = keep ? titleField_->text() : titleBeforeEditing_;
    titleField_->setReadOnly(true);
    titleField_->hide();
    layoutChildren();
    update();
    const Node node = downloadNode();
    // The delegate is told at the end of a cancelled edit too, with the old title. The row does
    // not store the new text itself; look_.title stays until the row is refreshed.
    if (delegate_ && node)
        delegate_->changeDidEnd(*this, node, text);
}

bool DownloadedItemViewCtrl::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == titleField_ && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape && editing_) {
        endTitleEditing(false);
        // The key is used up here, so neither the field nor a window around it acts on Escape
        // while an edit is open.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

QRect DownloadedItemViewCtrl::getAminStartFrame() const
{
    const QRectF frame = DownloadedItemRowLook::aminStartFrame(width(), height());
    // The frame is worked out in the row's coordinates and moved to those of its window; the size
    // stays as it is.
    const QPoint topLeft = mapTo(window(), frame.topLeft().toPoint());
    return QRect(topLeft, frame.size().toSize());
}

void DownloadedItemViewCtrl::showInFinder()
{
    const Node node = downloadNode();
    const auto record = node ? node->downloadItem() : nullptr;
    // The file may have gone since the last refresh, so it is checked again; if it is missing,
    // nothing happens.
    if (!record || !QFileInfo::exists(record->filePath()))
        return;
    // A revealer, when set, takes the place of the system's file manager.
    if (revealer_)
        revealer_(record->filePath());
    else
        FileOperations::revealInFileManager({record->filePath()});
}

bool DownloadedItemViewCtrl::deleteFileToTrash(const QString &path)
{
    // An empty text means that no file was kept back, and that is also the answer of the method. A
    // failure returns false even when there are no dialogs to show the message.
    const QString kept = DownloadedItem::keptFilesText({DownloadedItem::moveFileToTrash(path, trashMover_)});
    if (!kept.isEmpty() && dialogs_)
        dialogs_->showMessage(kept);
    return kept.isEmpty();
}

void DownloadedItemViewCtrl::send(void (DownloadedItemViewCtrlDelegate::*message)(DownloadedItemViewCtrl &,
                                                                                  const Node &))
{
    // Without a node there is nothing to report about, so the message is dropped, just as it is
    // without a delegate.
    const Node node = downloadNode();
    if (delegate_ && node)
        (delegate_->*message)(*this, node);
}

void DownloadedItemViewCtrl::downloadedActionChangedWithType(DownloadedActionViewCtrl &, int type)
{
    // Turns the strip's codes 1 to 3 into the matching delegate calls, with this row and its node
    // as arguments.
    switch (type) {
    case 1:
        send(&DownloadedItemViewCtrlDelegate::downloadedItemWillDelete);
        break;
    case 2:
        send(&DownloadedItemViewCtrlDelegate::downloadedItemAddToConverter);
        break;
    case 3:
        send(&DownloadedItemViewCtrlDelegate::downloadedItemAddToTransfer);
        break;
    default:
        break;
    }
}
