/*
 * Builds, lays out and runs message boxes, either modal on the caller's stack or as sheets on the
 * heap. The static functions create a box, fill it through the setters and end in run() or
 * beginSheet(). A modal call blocks and returns the answer, while a sheet call returns 0 at once
 * and answers through its completion. Button clicks meet in clickButton(), which picks the code
 * and ends the box. The order of setters matters in places: the frame size and link text come
 * before the link address, and the link and message before the details.
 */
#include "MGMessageBox.h"

#include "AdaptFrame.h"
#include "MainThread.h"
#include "NotificationCenter.h"
#include "SkinButton.h"
#include "ThemeColor.h"
#include "ThemeManager.h"
#include "ThemeServices.h"
#include "UIManager.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <QTextDocumentFragment>

namespace {

// The QPointer clears itself when the box is destroyed, so a finished stack box or a deleted sheet
// leaves null here and not a dangling address.
QPointer<MGMessageBox> &lastBox()
{
    static QPointer<MGMessageBox> box;
    return box;
}

QString css(const QColor &c)
{
    // The channels go out as 0 to 255 and the alpha as a fraction: opaque black gives "color:
    // rgba(0,0,0,1);".
    return QStringLiteral("color: rgba(%1,%2,%3,%4);").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF());
}

} // namespace

MGMessageBox::MGMessageBox(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    // A widget that is not yet visible gets its resize event only on showing, so layoutContent()
    // does not run here before the children exist.
    resize(defaultSize());
    imageView_ = new QLabel(this);
    imageView_->setScaledContents(true);
    messageTextField_ = new QLabel(this);
    messageTextField_->setWordWrap(true);
    messageTextField_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    noteTextField_ = new QLabel(this);
    noteTextField_->setWordWrap(true);
    noteTextField_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    urlTextField_ = new QLabel(this);
    urlTextField_->setOpenExternalLinks(true);
    urlTextField_->setTextFormat(Qt::RichText);
    urlTextField_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The explicit hide() keeps the link out when the box is shown. Its isHidden() state is what
    // later code reads as "this box has no link".
    urlTextField_->hide();
    noteCheckButton_ = new QCheckBox(this);
    noteCheckButton_->hide();
    noButton_ = new SkinButton(this);
    yesButton_ = new SkinButton(this);
    threeButton_ = new SkinButton(this);
    threeButton_->hide();
    for (SkinButton *b : {noButton_, yesButton_, threeButton_}) {
        b->resize(90, 32);
        connect(b, &QAbstractButton::clicked, this, [this, b] { clickButton(b); });
    }
    // What loading the window sets up.
    setWindowTitle(ThemeServices::localized(QStringLiteral("Vantiqa")));
    setImage(UIManager::sliceNamedInMain(QStringLiteral("MessageBox_Info")));
    noButton_->setTitle(ThemeServices::localized(QStringLiteral("NO")));
    yesButton_->setTitle(ThemeServices::localized(QStringLiteral("YES")));
    noButton_->setButtonDisplayType(2);
    yesButton_->setButtonDisplayType(3);
    threeButton_->setButtonDisplayType(2);
    applyTheme();
    layoutContent();
    layoutButtons();
    // Texts are themed colours: follow a theme change like every view.
    auto token = std::make_shared<ObserverToken>(
        NotificationCenter::defaultCenter().addObserver(QString::fromLatin1(ThemeManager::kDidChange), nullptr,
                                                        [self = QPointer<MGMessageBox>(this)](const Notification &) {
                                                            // The QPointer turns a notification that arrives
                                                            // after the box is gone into a no-op.
                                                            if (self)
                                                                self->applyTheme();
                                                        }));
    // The connection holds the shared token for as long as the box lives and resets it on
    // destruction.
    connect(this, &QObject::destroyed, this, [token] { token->reset(); });
}

MGMessageBox::~MGMessageBox() = default;

QPointer<MGMessageBox> MGMessageBox::lastOpened()
{
    return lastBox();
}

// Colours given by the caller win over the theme's, an invalid QColor meaning "not given". It runs
// again on each theme change and colour setter, so it works only from stored state.
void MGMessageBox::applyTheme()
{
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ThemeColor::windowBackgroundColor());
    setPalette(pal);
    setAutoFillBackground(true);
    const QColor text = ThemeColor::commonTextColor();
    messageTextField_->setStyleSheet(css(messageColor_.isValid() ? messageColor_ : text));
    noteTextField_->setStyleSheet(css(noteColor_.isValid() ? noteColor_ : text));
    noteCheckButton_->setStyleSheet(css(text));
    // The link's colour is written into its HTML, so the text has to be built again from the
    // stored address. isHidden() is asked because isVisible() is false for every child until the
    // box itself is on screen.
    if (!urlTextField_->isHidden())
        setTipUrl(urlTextField_->property("url").toString());
    update();
}

void MGMessageBox::layoutContent()
{
    const int w = width(), h = height();
    imageView_->setGeometry(20, 20, 48, 48);
    messageTextField_->setGeometry(84, 18 + (messageLowered_ ? 10 : 0), w - 104, 46);
    // The 62 points kept free at the bottom are the 20 margin, the 32 button height and a gap of
    // 10. In a 600 x 220 box the note is 496 wide and 92 high, ending at 158, and the buttons
    // start at 168.
    noteTextField_->setGeometry(84, 66, w - 104, std::max(20, h - 66 - 62));
    // Note and link share one frame; setTipUrl() hides the note, so they do not overlap.
    urlTextField_->setGeometry(noteTextField_->geometry());
    if (detailsList_) {
        // The list takes the room between the message and the link, which keeps a line of its own
        // above the buttons: nothing covers a listed line.
        const int linkRoom = urlTextField_->isHidden() ? 0 : kLinkHeight + 8;
        // The reverse of the height sum in setDetails(), which gives back the list height worked
        // out there. The two must change together.
        const int listHeight = std::max(kLinkHeight, h - 66 - linkRoom - 62 - 8);
        detailsList_->setGeometry(84, 66, w - 104, listHeight);
        urlTextField_->setGeometry(84, 66 + listHeight + 8, w - 104, kLinkHeight);
    }
    noteCheckButton_->setGeometry(20, h - 20 - 28, std::max(120, w / 2 - 40), 24);
}

// Places the row from right to left: each button is set against the left edge of the one before
// it, so that one must already have its final frame. Hidden buttons are placed too, so the third
// is measured from the no button whether or not that one shows.
void MGMessageBox::layoutButtons()
{
    const int y = height() - 20 - 32;
    // Without custom frames the yes button keeps a right margin of 20: at 90 wide in a 600 box it
    // starts at 490. With them its present frame is the anchor of the row.
    if (!customButtonFrames_)
        yesButton_->setGeometry(width() - 20 - yesButton_->width(), y, yesButton_->width(), 32);
    auto fit = [](SkinButton *b) {
        b->setGeometry(AdaptFrame::frameToFitWithAlign(b->geometry(), b->sizeHint(), 1, 4).toRect());
    };
    fit(yesButton_);
    noButton_->setGeometry(AdaptFrame::setMaxX(noButton_->geometry(), yesButton_->x() - 8).toRect());
    noButton_->move(noButton_->x(), yesButton_->y());
    fit(noButton_);
    threeButton_->setGeometry(AdaptFrame::setMaxX(threeButton_->geometry(), noButton_->x() - 8).toRect());
    threeButton_->move(threeButton_->x(), yesButton_->y());
    fit(threeButton_);
}

void MGMessageBox::resizeEvent(QResizeEvent *event)
{
    // Qt also sends this event before the first showing, which is when a size set earlier by
    // setFrameSize() reaches the content.
    QDialog::resizeEvent(event);
    layoutContent();
    layoutButtons();
}

void MGMessageBox::setTitle(const QString &title)
{
    if (title.isNull())
        return;
    setWindowTitle(title);
    // An empty title is applied but does not count as given, so the box is then named by its
    // message.
    titleGiven_ = !title.isEmpty();
}

void MGMessageBox::showEvent(QShowEvent *event)
{
    // Done at showing and not in the setters, because title and message may be set in either
    // order.
    nameForAccessibility();
    QDialog::showEvent(event);
}

void MGMessageBox::nameForAccessibility()
{
    // A window is named by its title; most boxes keep the application's name as theirs, which would
    // make every box read alike. Such a box is named by its message; a titled one keeps its title and
    // gives the message as its description. Set on every showing, so nothing of an earlier use stays.
    const QString text = messageTextField_->text();
    // Rich text is reduced to plain text so that no tags end up in the accessible name or
    // description.
    const QString message
        = messageTextField_->textFormat() == Qt::RichText ? QTextDocumentFragment::fromHtml(text).toPlainText() : text;
    const bool byTitle = titleGiven_ || message.trimmed().isEmpty();
    setAccessibleName(byTitle ? windowTitle() : message);
    setAccessibleDescription(byTitle ? message : QString());
}

void MGMessageBox::setMessage(const QString &message)
{
    if (message.isNull())
        return;
    // Plain format keeps a "<" in the message, such as one in a file name, from being read as
    // markup.
    messageTextField_->setTextFormat(Qt::PlainText);
    messageTextField_->setText(message);
}

void MGMessageBox::setAttributedMessage(const QString &richText)
{
    if (richText.isNull())
        return;
    messageTextField_->setTextFormat(Qt::RichText);
    messageTextField_->setText(richText);
}

// Null and empty both mean "no note" here and lower the message from 18 to 28 points below the
// top.
void MGMessageBox::setNote(const QString &note)
{
    if (!note.isEmpty()) {
        noteTextField_->setTextFormat(Qt::PlainText);
        noteTextField_->setText(note);
        return;
    }
    // Without a note the message sits a little lower, nearer the middle of the box.
    messageLowered_ = true;
    layoutContent();
}

// Null leaves the note as it is. Unlike setNote(), an empty text does not lower the message.
void MGMessageBox::setAttributeNote(const QString &richText)
{
    if (richText.isNull())
        return;
    noteTextField_->setTextFormat(Qt::RichText);
    noteTextField_->setText(richText);
}

void MGMessageBox::setMessageTextColor(const QColor &color)
{
    // An invalid colour is ignored, so this cannot bring back the theme's colour once another has
    // been set.
    if (!color.isValid())
        return;
    messageColor_ = color;
    applyTheme();
}

void MGMessageBox::setNoteTextColor(const QColor &color)
{
    if (!color.isValid())
        return;
    noteColor_ = color;
    applyTheme();
}

void MGMessageBox::setNoteFont(const QFont &font)
{
    noteTextField_->setFont(font);
}

void MGMessageBox::setImage(const QImage &image)
{
    // A null image keeps the picture already there, at first the constructor's "MessageBox_Info".
    // Callers that pass QImage() rely on this.
    if (image.isNull())
        return;
    imageView_->setPixmap(QPixmap::fromImage(image));
}

void MGMessageBox::setDefaultButton(const QString &title)
{
    // Null keeps the constructor's "YES"; an empty text is applied as a title.
    if (!title.isNull())
        yesButton_->setTitle(title);
}

void MGMessageBox::setOtherButton(const QString &title)
{
    if (!title.isNull())
        noButton_->setTitle(title);
}

void MGMessageBox::setThreeButton(const QString &title)
{
    if (title.isEmpty())
        return;
    threeButton_->setTitle(title);
    // While the box is not yet shown, show() only marks the button to appear together with it.
    threeButton_->show();
}

void MGMessageBox::setCheckButtonTitle(const QString &title)
{
    if (title.isEmpty())
        return;
    noteCheckButton_->setText(title);
    noteCheckButton_->show();
}

void MGMessageBox::setTip(const QString &linkText)
{
    if (linkText.isNull())
        return;
    // Only stored here. setTipUrl() reads it when it builds the link, so it has to be set first.
    urlTextField_->setProperty("linkText", linkText);
}

// Switches the box to its link form: link instead of note, and fixed button frames. The vertical
// position is taken from the present height, so the frame size must be set before this call.
void MGMessageBox::setTipUrl(const QString &url)
{
    urlTextField_->show();
    noteTextField_->hide();
    urlTextField_->setProperty("url", url);
    // Without a link text the address itself is shown.
    QString text = urlTextField_->property("linkText").toString();
    if (text.isEmpty())
        text = url;
    const QColor c = ThemeColor::orangeTextColor();
    QFont f(QStringLiteral("Helvetica"));
    f.setPixelSize(13);
    urlTextField_->setFont(f);
    // Giving all three values to one arg() call replaces the markers in a single pass, so a "%20"
    // inside the address is not taken for a marker. Address and text are escaped because both go
    // into HTML.
    urlTextField_->setText(QStringLiteral("<a href=\"%1\" style=\"color:%2;\">%3</a>")
                               .arg(url.toHtmlEscaped(), c.name(), text.toHtmlEscaped()));
    // Set before layoutButtons(), which would otherwise move the yes button to its standard place.
    customButtonFrames_ = true;
    const int y = height() - 20 - 32;
    noButton_->setGeometry(270, y, 180, 32);
    // The frame ends at 460 + 120 = 580, which leaves the usual margin of 20 in a box 600 wide.
    yesButton_->setGeometry(460, y, 120, 32);
    layoutButtons();
}

// Fills the list and grows the box to fit it. Later calls reuse the same list widget. The message
// must be set before, as it becomes the list's accessible name, and so must a link, as its line is
// counted in the height.
void MGMessageBox::setDetails(const QStringList &lines)
{
    if (!detailsList_) {
        detailsList_ = new QListWidget(this);
        detailsList_->setSelectionMode(QAbstractItemView::NoSelection);
        detailsList_->setEditTriggers(QAbstractItemView::NoEditTriggers);
        detailsList_->setWordWrap(false);
        detailsList_->setTextElideMode(Qt::ElideMiddle);
        detailsList_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        detailsList_->setFocusPolicy(Qt::StrongFocus);
    }
    detailsList_->clear();
    for (const QString &line : lines) {
        // Given the list as parent, the item adds itself and belongs to the list; clear() deletes
        // it.
        auto *item = new QListWidgetItem(line, detailsList_);
        item->setToolTip(line); // a name cut short in the middle still reads whole here
    }
    detailsList_->setAccessibleName(messageTextField_->text());
    detailsList_->show();
    // Up to kShownDetails lines without scrolling; a longer list scrolls inside the same room.
    const int shown = int(std::clamp<qsizetype>(lines.size(), 1, kShownDetails));
    // sizeHintForRow() gives -1 for an empty list, so the font height is the lower limit. With the
    // clamp above, an empty list still gets room for one row.
    const int rowHeight = std::max(detailsList_->sizeHintForRow(0), detailsList_->fontMetrics().height() + 4);
    const int listHeight = shown * rowHeight + 2 * detailsList_->frameWidth() + 4;
    const int linkRoom = urlTextField_->isHidden() ? 0 : kLinkHeight + 8;
    // Three rows of 20 with a frame width of 1 make a list of 60 + 2 + 4 = 66, and without a link
    // a box of 66 + 66 + 8 + 62 = 202.
    resize(std::max(width(), 600), 66 + listHeight + 8 + linkRoom + 62);
    yesButton_->move(yesButton_->x(), height() - 20 - 32); // placed frames follow the new height
    // Laid out by hand, because a box that is not yet shown gets no resize event at this point.
    layoutContent();
    layoutButtons();
}

void MGMessageBox::setHiddenNoButton()
{
    noButton_->hide();
}

// The no button is the "other" button, so this has the same effect as setHiddenNoButton().
void MGMessageBox::setHiddenOtherButton()
{
    noButton_->hide();
}

void MGMessageBox::setBeginSheetMode()
{
    // From here on clicks report through the completion, reject() is ignored and the box cannot be
    // dragged.
    isSheet_ = true;
}

void MGMessageBox::setFrameSize(const QSize &size)
{
    resize(size);
}

void MGMessageBox::setFrameOriginWithParentRect(const QRect &parentRect)
{
    QRect host = parentRect;
    // Without a parent rectangle the box is centred on the primary screen's free area, or on 1280
    // x 800 when there is no screen.
    if (host.isEmpty()) {
        const QScreen *screen = QGuiApplication::primaryScreen();
        host = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 800);
    }
    move(AdaptFrame::centerRect(size(), host).topLeft().toPoint());
}

int MGMessageBox::runModal()
{
    // Recorded before exec(), which returns only after the box has closed; lastOpened() can thus
    // reach the box while it is up.
    lastBox() = this;
    // Titles set since construction may have changed the size hints that the row is fitted to.
    layoutButtons();
    return exec();
}

// Ends the box from code with the answer Closed. The QPointer covers a box destroyed before the
// main thread gets to it. done() is called directly because reject() ignores sheets; the
// completion is not called on this path.
void MGMessageBox::orderOutAndStopModal()
{
    QPointer<MGMessageBox> self(this);
    dispatchOnMainThread([self] {
        if (!self)
            return;
        self->hide();
        self->done(Closed);
    });
}

void MGMessageBox::beginSheet(QWidget *parentWindow, Completion completion)
{
    isSheet_ = true;
    completion_ = std::move(completion);
    if (parentWindow) {
        // The flags are passed along because setParent() without them would turn the dialog into
        // an embedded child widget.
        setParent(parentWindow->window(), windowFlags());
        const QRect host = parentWindow->window()->frameGeometry();
        // Centred across the parent's frame: a parent at x 100 and 1000 wide puts a 600-wide box
        // at x 300.
        move(host.x() + (host.width() - width()) / 2, host.y() + 28);
    }
    setWindowModality(Qt::WindowModal);
    // done() then deletes the box, which therefore has to be on the heap, as newSheet() makes it.
    setAttribute(Qt::WA_DeleteOnClose);
    layoutButtons();
    lastBox() = this;
    // open() returns at once, so the caller goes on while the sheet is still up.
    open();
}

void MGMessageBox::clickButton(SkinButton *sender)
{
    // The box is off the screen before the completion runs, so a box opened from there does not
    // appear beside it.
    hide();
    if (isSheet_) {
        // A sheet reports the plain button code; the check box is not counted here.
        const int code = sender == noButton_ ? OtherButton : sender == threeButton_ ? ThirdButton : DefaultButton;
        // Called before done(), which sets off the deletion of the sheet. An empty completion is
        // allowed.
        if (completion_)
            completion_(code);
        done(code);
        return;
    }
    const bool ticked = !noteCheckButton_->isHidden() && noteCheckButton_->isChecked();
    int code;
    if (sender == yesButton_)
        code = DefaultButton;
    else if (sender == noButton_)
        code = OtherButton;
    else if (sender == threeButton_)
        code = ThirdButton;
    else
        return;
    // A ticked check box adds CheckedOffset to the button's code: the yes button then returns
    // DefaultButton + CheckedOffset. Callers that show the check box have to expect both values.
    done(code + (ticked ? CheckedOffset : 0));
}

// Qt leads both Escape and the window's close button here. As a sheet stays visible after the
// early return, Qt drops the close request too.
void MGMessageBox::reject()
{
    // A sheet ends only through its buttons; a modal box closed by the user answers 0.
    if (isSheet_)
        return;
    hide();
    done(Closed);
}

void MGMessageBox::keyPressEvent(QKeyEvent *event)
{
    // Reached only when the focused child left the key unhandled. Return and Enter act as a click
    // on the yes button while it can be clicked; other keys go to QDialog, which turns Escape into
    // reject().
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && yesButton_->isVisible()
        && yesButton_->isEnabled()) {
        yesButton_->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void MGMessageBox::mousePressEvent(QMouseEvent *event)
{
    // Measured from the frame's corner, since move() places the frame. A press at (500, 300) on a
    // box at (400, 250) keeps (100, 50), so a mouse at (520, 310) moves the box to (420, 260).
    dragOffset_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
    QDialog::mousePressEvent(event);
}

void MGMessageBox::mouseMoveEvent(QMouseEvent *event)
{
    // The box moves by dragging its background.
    if (!isSheet_ && (event->buttons() & Qt::LeftButton))
        move(event->globalPosition().toPoint() - dragOffset_);
    QDialog::mouseMoveEvent(event);
}

namespace {

// A slice unknown to the "Main" sheet gives a null image, which setImage() then ignores.
QImage slice(const char *name)
{
    return UIManager::sliceNamedInMain(QString::fromLatin1(name));
}

// Every modal operation: size, centre, title, message, note or link, buttons, image, then run.
int run(MGMessageBox &b, const QRect &parentRect)
{
    // The last step before running, because centring needs the final size of the box.
    b.setFrameOriginWithParentRect(parentRect);
    return b.runModal();
}

QWidget *sheetParent(QWidget *w)
{
    // Any widget inside the window will do; null gives a sheet without a parent.
    return w ? w->window() : nullptr;
}

} // namespace

int MGMessageBox::messageTitleQuestionDefaultButtonOtherButtonImageParentRect(
    const QString &message, const QString &title, const QString &question, const QString &defaultButton,
    const QString &otherButton, const QImage &image, const QRect &parentRect)
{
    // The box lives on the stack and is gone when the call returns, so the return code is all that
    // remains of the answer.
    MGMessageBox b;
    b.setTitle(title);
    b.setMessage(message);
    b.setNote(question);
    b.setDefaultButton(defaultButton);
    b.setOtherButton(otherButton);
    b.setImage(image);
    return run(b, parentRect);
}

int MGMessageBox::messageTitleQuestionDefaultButtonOtherButtonImageFrameSizeParentRect(
    const QString &message, const QString &title, const QString &question, const QString &defaultButton,
    const QString &otherButton, const QImage &image, const QSize &frameSize, const QRect &parentRect)
{
    MGMessageBox b;
    // Set ahead of run(), which centres the box by its size.
    b.setFrameSize(frameSize);
    b.setTitle(title);
    b.setMessage(message);
    b.setNote(question);
    b.setDefaultButton(defaultButton);
    b.setOtherButton(otherButton);
    b.setImage(image);
    return run(b, parentRect);
}

int MGMessageBox::messageTitleNoteDefaultButtonImageParentRect(const QString &message, const QString &title,
                                                               const QString &note, const QString &defaultButton,
                                                               const QImage &image, const QRect &parentRect)
{
    MGMessageBox b;
    b.setTitle(title);
    b.setMessage(message);
    b.setNote(note);
    b.setDefaultButton(defaultButton);
    b.setImage(image);
    // With one button left the answer is DefaultButton, or Closed when the user dismisses the box.
    b.setHiddenOtherButton();
    return run(b, parentRect);
}

int MGMessageBox::messageTitleDefaultButtonOtherButtonAdjustButtonSizeParentRect(
    const QString &message, const QString &title, const QString &defaultButton, const QString &otherButton,
    bool adjustButtonSize, const QRect &parentRect)
{
    MGMessageBox b;
    // Takes away the close button, though Escape still ends the box with Closed. Flags are changed
    // before showing because Qt hides a visible window when they change.
    b.setWindowFlag(Qt::WindowCloseButtonHint, false);
    b.setTitle(title);
    b.setAttributedMessage(message);
    b.setDefaultButton(defaultButton);
    // The second choice sits on the third button, so it answers ThirdButton and not OtherButton.
    b.setThreeButton(otherButton);
    b.setImage(slice("MessageBox_Warning"));
    b.setHiddenOtherButton();
    if (adjustButtonSize) {
        const QRect g = b.yesButton_->geometry();
        b.yesButton_->setGeometry(g.x() - 50, g.y(), 150, g.height());
        // Without the flag the next layoutButtons() would move the yes button back to the right
        // margin.
        b.customButtonFrames_ = true;
    }
    return run(b, parentRect);
}

int MGMessageBox::messageTitleNoteDefaultButtonOtherButtonParentRect(const QString &message, const QString &title,
                                                                     const QString &note, const QString &defaultButton,
                                                                     const QString &otherButton,
                                                                     const QRect &parentRect)
{
    MGMessageBox b;
    b.setWindowFlag(Qt::WindowCloseButtonHint, false);
    b.setMessage(message);
    b.setTitle(title);
    // The note is read as rich text here, while the message stays plain.
    b.setAttributeNote(note);
    b.setDefaultButton(defaultButton);
    // The other button is titled and shown: a two-button box is what the arguments ask for.
    b.setOtherButton(otherButton);
    return run(b, parentRect);
}

int MGMessageBox::questionTitleDefaultButtonOtherButtonImageParentRect(const QString &message, const QString &title,
                                                                       const QString &defaultButton,
                                                                       const QString &otherButton, const QImage &image,
                                                                       const QRect &parentRect)
{
    MGMessageBox b;
    b.setTitle(title);
    b.setMessage(message);
    // Passing no note is what lowers the message in the box.
    b.setNote(QString());
    b.setDefaultButton(defaultButton);
    b.setOtherButton(otherButton);
    b.setImage(image.isNull() ? slice("MessageBox_Qustion") : image);
    return run(b, parentRect);
}

int MGMessageBox::questionTitleNoteNoteUrlDefaultButtonOtherButtonImageParentRect(
    const QString &message, const QString &title, const QString &note, const QString &noteUrl,
    const QString &defaultButton, const QString &otherButton, const QImage &image, const QRect &parentRect)
{
    MGMessageBox b;
    // Comes before setTipUrl(), which takes the button row from the height: 220 - 20 - 32 = 168.
    // The width of 600 matches its fixed frames.
    b.setFrameSize(QSize(600, 220));
    b.setTitle(title);
    b.setMessage(message);
    b.setTip(note);
    b.setTipUrl(noteUrl);
    b.setDefaultButton(defaultButton);
    b.setOtherButton(otherButton);
    b.setImage(image.isNull() ? slice("MessageBox_Qustion") : image);
    return run(b, parentRect);
}

int MGMessageBox::questionTitleNoteNoteUrlFrameSizeDefaultButtonImageParentRect(
    const QString &message, const QString &title, const QString &note, const QString &noteUrl, const QSize &frameSize,
    const QString &defaultButton, const QImage &image, const QRect &parentRect)
{
    MGMessageBox b;
    // The caller's height has to be in place before setTipUrl() computes the button row from it.
    b.setFrameSize(frameSize);
    b.setTitle(title);
    b.setMessage(message);
    b.setTip(note);
    b.setTipUrl(noteUrl);
    b.setDefaultButton(defaultButton);
    b.setImage(image.isNull() ? slice("MessageBox_Qustion") : image);
    b.setHiddenOtherButton();
    return run(b, parentRect);
}

int MGMessageBox::questionTitleNoteDefaultButtonOtherButtonThreeButtonImageParentRect(
    const QString &message, const QString &title, const QString &note, const QString &defaultButton,
    const QString &otherButton, const QString &threeButton, const QImage &image, const QRect &parentRect)
{
    MGMessageBox b;
    b.setTitle(title);
    b.setMessage(message);
    b.setNote(note);
    b.setDefaultButton(defaultButton);
    b.setOtherButton(otherButton);
    // An empty title leaves the third button hidden, and the box then offers two answers.
    b.setThreeButton(threeButton);
    b.setImage(image.isNull() ? slice("MessageBox_Qustion") : image);
    return run(b, parentRect);
}

int MGMessageBox::questionTitleNoAskCheckTitleDefaultButtonOtherButtonImageParentRect(
    const QString &message, const QString &title, const QString &noAskCheckTitle, const QString &defaultButton,
    const QString &otherButton, const QImage &image, const QRect &parentRect)
{
    MGMessageBox b;
    b.setTitle(title);
    b.setMessage(message);
    // With an empty title the check box stays hidden and CheckedOffset is not added to the answer.
    b.setCheckButtonTitle(noAskCheckTitle);
    b.setDefaultButton(defaultButton);
    b.setOtherButton(otherButton);
    b.setImage(image.isNull() ? slice("MessageBox_Qustion") : image);
    return run(b, parentRect);
}

int MGMessageBox::questionTitleNoAskCheckTitleDefaultButtonOtherButtonThreeButtonImageParentRect(
    const QString &message, const QString &title, const QString &noAskCheckTitle, const QString &defaultButton,
    const QString &otherButton, const QString &threeButton, const QImage &image, const QRect &parentRect)
{
    MGMessageBox b;
    b.setTitle(title);
    b.setMessage(message);
    b.setCheckButtonTitle(noAskCheckTitle);
    b.setDefaultButton(defaultButton);
    b.setOtherButton(otherButton);
    b.setThreeButton(threeButton);
    b.setImage(image.isNull() ? slice("MessageBox_Qustion") : image);
    return run(b, parentRect);
}

int MGMessageBox::warning(const QString &message, const QString &title, const QString &note,
                          const QString &defaultButton, const QImage &image, const QRect &parentRect)
{
    MGMessageBox b;
    b.setTitle(title);
    b.setMessage(message);
    b.setNote(note);
    b.setDefaultButton(defaultButton);
    b.setImage(image.isNull() ? slice("MessageBox_Warning") : image);
    b.setHiddenOtherButton();
    return run(b, parentRect);
}

void MGMessageBox::showHaveTaskmessage(const QRect &parentRect)
{
    // The answer is dropped, as there is only one button. The null image keeps the constructor's
    // picture.
    messageTitleNoteDefaultButtonImageParentRect(
        ThemeServices::localized(
            QStringLiteral("Item(s) can't be deleted while transferring. Please wait for a few minutes.")),
        ThemeServices::localized(QStringLiteral("Warning!")), QString(), ThemeServices::localized(QStringLiteral("OK")),
        QImage(), parentRect);
}

namespace {

// A sheet box owns itself until one of its buttons ends it.
MGMessageBox *newSheet(const QString &message, const QImage &image, const QSize &frameSize)
{
    // The box has no owner until beginSheet() sets it to delete itself, so each caller must end in
    // that call.
    auto *b = new MGMessageBox;
    b->setBeginSheetMode();
    // A default QSize() has a width of -1 and thus keeps the default size, as does any width up to
    // 100.
    if (frameSize.width() > 100)
        b->setFrameSize(frameSize);
    b->setMessage(message);
    b->setImage(image.isNull() ? slice("MessageBox_Warning") : image);
    return b;
}

} // namespace

int MGMessageBox::beginSheetMessageDefaultButtonImageFrameSizeParentWindow(const QString &message,
                                                                           const QString &defaultButton,
                                                                           const QImage &image, const QSize &frameSize,
                                                                           QWidget *parentWindow, Completion completion)
{
    MGMessageBox *b = newSheet(message, image, frameSize);
    b->setDefaultButton(defaultButton);
    b->setHiddenOtherButton();
    b->beginSheet(sheetParent(parentWindow), std::move(completion));
    // Not an answer: the button's code reaches the caller through the completion.
    return 0;
}

int MGMessageBox::beginSheetMessageDefaultButtonOtherButtonImageFrameSizeParentWindow(
    const QString &message, const QString &defaultButton, const QString &otherButton, const QImage &image,
    const QSize &frameSize, QWidget *parentWindow, Completion completion)
{
    MGMessageBox *b = newSheet(message, image, frameSize);
    b->setDefaultButton(defaultButton);
    b->setOtherButton(otherButton);
    b->beginSheet(sheetParent(parentWindow), std::move(completion));
    return 0;
}

int MGMessageBox::beginSheetMessageNoteNoteUrlDefaultButtonImageFrameSizeParentWindow(
    const QString &message, const QString &note, const QString &noteUrl, const QString &defaultButton,
    const QImage &image, const QSize &frameSize, QWidget *parentWindow, Completion completion)
{
    MGMessageBox *b = newSheet(message, image, frameSize);
    // Link text first, since setTipUrl() builds the link from it.
    b->setTip(note);
    b->setTipUrl(noteUrl);
    b->setDefaultButton(defaultButton);
    b->setHiddenOtherButton();
    b->beginSheet(sheetParent(parentWindow), std::move(completion));
    return 0;
}

int MGMessageBox::beginSheetMessageDetailsNoteNoteUrlDefaultButtonImageParentWindow(
    const QString &message, const QStringList &details, const QString &note, const QString &noteUrl,
    const QString &defaultButton, const QImage &image, QWidget *parentWindow, Completion completion)
{
    MGMessageBox *b = newSheet(message, image, QSize());
    // Without an address the link stays hidden, the note text is not used, and setDetails()
    // reserves no line for the link.
    if (!noteUrl.isEmpty()) {
        b->setTip(note);
        b->setTipUrl(noteUrl);
    }
    // Follows the link, whose line it adds to the height, and moves the yes button down to the new
    // bottom.
    b->setDetails(details);
    b->setDefaultButton(defaultButton);
    b->setHiddenOtherButton();
    b->beginSheet(sheetParent(parentWindow), std::move(completion));
    return 0;
}

int MGMessageBox::beginSheetMessageNoteDefaultButtonOtherButtonThreeButtonImageFrameSizeModalDelegateParentWindow(
    const QString &message, const QString &note, const QString &defaultButton, const QString &otherButton,
    const QString &threeButton, const QImage &image, const QSize &frameSize, Completion completion,
    QWidget *parentWindow)
{
    MGMessageBox *b = newSheet(message, image, frameSize);
    // An empty note lowers the message, as in the modal boxes.
    b->setNote(note);
    b->setDefaultButton(defaultButton);
    b->setOtherButton(otherButton);
    b->setThreeButton(threeButton);
    b->beginSheet(sheetParent(parentWindow), std::move(completion));
    return 0;
}
