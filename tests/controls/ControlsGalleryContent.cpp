/*
 * Fills a window with sample controls at fixed pixel positions and forces them into looks such as
 * hovered, pressed or disabled, so that one still picture shows them together. build() runs the
 * section functions from top to bottom; a section writes a caption, steps 22 pixels down and
 * places its widgets by a running x and y. Hover and press looks come from events sent straight to
 * a widget, without a real pointer. The widgets are children of the window, which deletes them,
 * while the table's model stays with the caller. Palette colours are resolved during the build, so
 * the theme has to be set beforehand.
 */
#include "ControlsGalleryContent.h"

#include "BackgroundButton.h"
#include "CMMenu.h"
#include "CellTable.h"
#include "CropImageButton.h"
#include "CustomPopUpButton.h"
#include "CustomSlider.h"
#include "CustomSliderBar.h"
#include "CustomTextField.h"
#include "CustomerProgressView.h"
#include "CustomizeScroller.h"
#include "DVDCapacityBar.h"
#include "EditMenu.h"
#include "HyperlinkTextField.h"
#include "ImagePopUpButton.h"
#include "ImagePopupButton.h"
#include "KnobOnlyScroller.h"
#include "MGCheckButton.h"
#include "MGComboBox.h"
#include "MGHandCurButton.h"
#include "MGHoverButton.h"
#include "MGPopupButton.h"
#include "MGProgressIndicator.h"
#include "MGPullDownButton.h"
#include "MGScroller.h"
#include "MGSearchField.h"
#include "MGTableViewCheckCell.h"
#include "MGTextField.h"
#include "MGTokenTextField.h"
#include "MiddleTextAndImageCell.h"
#include "MiddleTextAndInstallImageCell.h"
#include "MiddleTextField.h"
#include "MyScroller.h"
#include "ThemeColor.h"
#include "ThemeManager.h"
#include "ThemePalette.h"
#include "ThemeWindows.h"
#include "UIManager.h"
#include "UrlLabel.h"
#include "ZQCustomSlider.h"
#include "ZQHoverButton.h"
#include "ZQTableViewTokenCell.h"
#include "ZQUrlLabel.h"

#include <QApplication>
#include <QEnterEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>

namespace {

// The label is only moved, never sized: Qt fits an unsized child to its text when it is first
// shown. The colour goes into the palette as a plain resolved value, so a later theme change does
// not reach it.
QLabel *caption(QWidget *parent, const QString &text, int x, int y)
{
    auto *l = new QLabel(text, parent);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, ThemeColor::commonTextColor().resolvedThemeColor());
    l->setPalette(pal);
    l->move(x, y);
    return l;
}

// Sends an enter event and no matching leave, so the widget keeps its hover look until something
// else sends it one. The positions are dummies: local, scene and global are all (2, 2), whatever
// the widget's real place. sendEvent delivers before it returns, which is why the event can live
// on the stack.
void hover(QWidget *w)
{
    QEnterEvent e(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QApplication::sendEvent(w, &e);
}

// Holds the left button down on a widget (no release), to show its pressed look.
void holdDown(QWidget *w, QPoint pos)
{
    // The first button argument is the one that changed, the second the set held after the change,
    // so a press names the left button in both.
    QMouseEvent down(QEvent::MouseButtonPress, QPointF(pos), w->mapToGlobal(QPointF(pos)), Qt::LeftButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &down);
}

// A new QImage holds undefined pixels, so the fill is needed even for a transparent result, which
// picture() uses as its empty canvas.
QImage solid(const QColor &c, QSize size)
{
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(c);
    return img;
}

// A small picture with a symbol, standing in for an owner's image.
QImage picture(const QColor &c, QSize size, const QString &glyph)
{
    // Starting from transparent pixels leaves the corners outside the rounded tile see-through, so
    // the control's own background shows there.
    QImage img = solid(Qt::transparent, size);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(c);
    p.setPen(Qt::NoPen);
    // The tile is inset by one pixel on each side, which leaves room for the smoothed edge: a 32 x
    // 32 picture gets a 30 x 30 tile at (1, 1).
    p.drawRoundedRect(QRectF(1, 1, size.width() - 2, size.height() - 2), 4, 4);
    // The pen was off so that the tile has no outline; text needs one, so it is set again here, in
    // a colour picked to be readable on the fill.
    p.setPen(ThemePalette::readableTextColor(c));
    p.drawText(img.rect(), Qt::AlignCenter, glyph);
    return img;
}

// Sends a whole click, press and release at the same point, where holdDown() stops after the
// press. Handlers of the click have run by the time this returns, unless they defer their work.
void clickAt(QWidget *w, QPoint pos)
{
    QMouseEvent down(QEvent::MouseButtonPress, QPointF(pos), w->mapToGlobal(QPointF(pos)), Qt::LeftButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &down);
    // On release the held set is empty, because it describes the buttons after the event, while
    // the changed button is still the left one.
    QMouseEvent up(QEvent::MouseButtonRelease, QPointF(pos), w->mapToGlobal(QPointF(pos)), Qt::LeftButton, Qt::NoButton,
                   Qt::NoModifier);
    QApplication::sendEvent(w, &up);
}

// Lays out four display types with four states each, 82 pixels apart: 76 for the button and 6 for
// the gap. The icon and badge samples continue on the row where the loop ends, so they depend on
// the final x and y.
void hoverButtons(QWidget *window, int y)
{
    caption(window, QStringLiteral("Hover buttons: normal, hover, pressed (locked), disabled, icon, badge"), 20, y);
    y += 22;
    int x = 20;
    for (int type : {3, 2, 4, 1}) {
        for (int state = 0; state < 4; ++state) {
            auto *b = new MGHoverButton(window);
            b->setButtonDisplayType(type);
            b->setTitle(QStringLiteral("Type %1").arg(type));
            b->setGeometry(x, y, 76, 28);
            if (state == 1)
                hover(b);
            if (state == 2) {
                // The type has to be set before the click, since the locked look named in the
                // caption must remain after the button is released again.
                b->setButtonType(1);
                clickAt(b, QPoint(10, 10));
            }
            if (state == 3)
                b->setEnabled(false);
            x += 82;
        }
        // Wraps only between types, so the four states of a type stay side by side. x is 348, 676
        // and then 1004 after the first three types; 1004 passes 900, so the fourth type starts a
        // second row at x 20, 34 pixels lower.
        if (x > 900) {
            x = 20;
            y += 34;
        }
    }
    auto *icon = new MGHoverButton(window);
    icon->setButtonDisplayType(2);
    icon->setIconImageName(QStringLiteral("MainSlice"));
    icon->setIconSliceName(QStringLiteral("Slice-picture-72_"));
    icon->setIconTitleSpace(4);
    icon->setTitle(QStringLiteral("Add Files"));
    icon->setGeometry(x, y, 120, 28);
    auto *badge = new MGHoverButton(window);
    badge->setButtonDisplayType(3);
    badge->setTitle(QStringLiteral("Updates"));
    badge->setDrawRedOval(true);
    badge->setGeometry(x + 130, y, 90, 28);
}

// Places the samples in a single row from x 20, with x advanced by hand after each one. A changed
// width therefore needs the matching step changed too, such as 90 wide and 98 onward for the crop
// button.
void imageButtons(QWidget *window, int y)
{
    caption(window,
            QStringLiteral("Image buttons: hover button (normal, hover, disabled), background, crop, hand-cursor link"),
            20, y);
    y += 22;
    int x = 20;
    for (int state = 0; state < 3; ++state) {
        auto *b = new ZQHoverButton(window, ControlOrigin::FromLayout);
        b->setToolTip(QStringLiteral("Play"));
        b->setImage(picture(ThemeColor::slotColor(), QSize(32, 32), QStringLiteral("▶")));
        b->setHoverImage(picture(ThemeColor::accentColor(), QSize(32, 32), QStringLiteral("▶")));
        // The disabled picture is the normal one's colour at 40 % opacity. It is set on all three
        // buttons, though only the one disabled below is in the state it is meant for.
        b->setDisabledImage(
            picture(ThemeColor::slotColor().colorWithAlphaComponent(0.4), QSize(32, 32), QStringLiteral("▶")));
        b->setGeometry(x, y, 32, 32);
        if (state == 1)
            hover(b);
        if (state == 2)
            b->setEnabled(false);
        x += 40;
    }
    auto *bg = new BackgroundButton(window);
    bg->setToolTip(QStringLiteral("Add"));
    bg->setImage(picture(ThemeColor::boxContentColor(), QSize(40, 32), QString()));
    bg->setBackgroundImg(picture(ThemeColor::accentPressedColor(), QSize(18, 18), QStringLiteral("+")));
    bg->setGeometry(x, y, 40, 32);
    x += 48;
    auto *crop = new CropImageButton(window);
    // The crop button writes its title for a dark picture behind it, in both themes.
    crop->setBackgroundImg(picture(ThemeColor::color_2F2B2C(), QSize(60, 32), QString()));
    crop->setIsThreePartMode(true);
    crop->setImage(picture(ThemeColor::accentColor(), QSize(20, 20), QStringLiteral("✂")));
    crop->setText(QStringLiteral("Crop"));
    crop->setAlignment(Qt::AlignRight);
    crop->setGeometry(x, y, 90, 32);
    x += 98;
    auto *hand = new MGHandCurButton(QStringLiteral("Learn more"), window);
    hand->setFlat(true);
    // The link is 24 high in a row of 32, so a shift of 4 centres it.
    hand->setGeometry(x, y + 4, 110, 24);
}

// Runs through style, state and look. The mixed state -1 is skipped for style 1, which leaves
// three groups of four check boxes and two groups of four radios, 20 in total. A group takes 4 x
// 24 + 12 = 108 pixels, so the labelled box starts at 20 + 5 x 108 = 560.
void checkBoxes(QWidget *window, int y)
{
    caption(window, QStringLiteral("Check boxes and radios: off / on / mixed x normal, hover, pressed, disabled"), 20,
            y);
    y += 22;
    int x = 20;
    for (int style = 0; style < 2; ++style) {
        for (int state : {0, 1, -1}) {
            if (style == 1 && state == -1)
                continue;
            for (int look = 0; look < 4; ++look) {
                auto *b = new MGCheckButton(window);
                b->setToolTip(style == 0 ? QStringLiteral("Check box") : QStringLiteral("Radio button"));
                b->setCheckBoxStyle(style);
                b->setState(state);
                b->setTextColor(ThemeColor::commonTextColor());
                b->setGeometry(x, y, 20, 20);
                if (look == 1)
                    hover(b);
                if (look == 2)
                    holdDown(b, QPoint(8, 10));
                // Position (8, 10) lies inside the 20 x 20 button. Without a release the press is
                // never completed, so the button stays in its pressed look.
                if (look == 3)
                    b->setEnabled(false);
                x += 24;
            }
            x += 12;
        }
    }
    auto *labelled = new MGCheckButton(QStringLiteral("Don't ask me again"), window);
    labelled->setTextColor(ThemeColor::commonTextColor());
    labelled->setState(1);
    labelled->setGeometry(x, y, 160, 20);
}

// Builds three rows of pop-up controls. The two reference parameters are outputs: they are written
// once, in the fourth turn of the first loop, and hand the caller a pull-down together with the
// menu set on it, so that the menu can be opened later.
void popUps(QWidget *window, int y, CMMenu *&menuToOpen, MGPullDownButton *&pullDownToOpen)
{
    caption(window,
            QStringLiteral("Pull-down (style 4: normal, hover, disabled; style 5), split pop-up (normal, hover, "
                           "pressed), combo box, pop-ups"),
            20, y);
    y += 22;
    int x = 20;
    for (int state = 0; state < 4; ++state) {
        auto *pd = new MGPullDownButton(window);
        // A fresh menu is made for each pull-down, so the menu handed out belongs to one button
        // alone. It is created without a parent.
        auto *menu = new CMMenu;
        for (const char *t : {"MP4 Video (*.mp4)", "MKV Video (*.mkv)", "AVI Video (*.avi)"})
            menu->addItemWithTitle(QString::fromLatin1(t));
        pd->setCmmenu(menu);
        pd->setGeometry(x, y, 150, 24);
        if (state == 1)
            hover(pd);
        if (state == 2)
            pd->setEnabled(false);
        if (state == 3) {
            pd->setIconStyle(5);
            pd->setImageName(QStringLiteral("MainSlice"));
            menuToOpen = menu;
            pullDownToOpen = pd;
        }
        x += 158;
    }
    y += 32;
    x = 20;
    for (int state = 0; state < 3; ++state) {
        auto *split = new MGPopupButton(window);
        split->setText(QStringLiteral("Add Files"));
        split->setGeometry(x, y, 120, 30);
        if (state == 1)
            hover(split);
        if (state == 2)
            holdDown(split, QPoint(20, 15));
        x += 128;
    }
    auto *combo = new MGComboBox(window);
    combo->setToolTip(QStringLiteral("Encoding"));
    combo->addItems({QStringLiteral("UTF-8"), QStringLiteral("ISO-8859-1")});
    // The controls in this row differ in height, so they are shifted to share the centre line of
    // the 30-high split buttons: 3 down for a height of 24, 2 down for a height of 26.
    combo->setGeometry(x, y + 3, 130, 24);
    x += 138;
    auto *custom = new CustomPopUpButton(window);
    custom->addItemWithTitle(QStringLiteral("Canon HF G70"));
    custom->setGeometry(x, y + 2, 150, 26);
    x += 158;
    auto *system = new CustomPopUpButton(window);
    system->setUseSystemDraw(true);
    system->addItemWithTitle(QStringLiteral("Track 1"));
    system->setGeometry(x, y + 2, 100, 26);
    y += 36;
    x = 20;
    auto *icon = new ImagePopUpButton(window);
    // picture() centres its text, so the leading spaces push the arrow to the right of the middle
    // and keep it away from the icon.
    icon->setArrowAndBgImage(picture(ThemeColor::boxContentColor(), QSize(56, 28), QStringLiteral("      ▾")));
    icon->setIconImage(picture(ThemeColor::accentColor(), QSize(18, 18), QStringLiteral("+")));
    icon->addItemWithTitle(QStringLiteral("Add"));
    icon->setShowsMenuWhenArrowClicked(true);
    icon->setGeometry(x, y, 56, 28);
    x += 64;
    auto *named = new ImagePopupButton(window);
    named->setBackgroundImage(QStringLiteral("Big_PopUpMiddle"));
    named->addItemWithTitle(QStringLiteral("A camcorder with a long product name"));
    named->setGeometry(x, y, 200, 26);
}

// The first field gets no text, so its placeholder shows; the second and third hold text, and the
// third is disabled as well.
void textFields(QWidget *window, int y)
{
    caption(window, QStringLiteral("Text fields: skinned (placeholder, text, disabled), token, search; centred labels"),
            20, y);
    y += 22;
    int x = 20;
    for (int state = 0; state < 3; ++state) {
        auto *f = new MGTextField(window);
        f->setAccessibleName(QStringLiteral("File name"));
        f->setPlaceholderText(QStringLiteral("File name"));
        if (state > 0)
            f->setText(QStringLiteral("Holiday clip 01"));
        if (state == 2)
            f->setEnabled(false);
        f->setGeometry(x, y, 140, 26);
        x += 148;
    }
    auto *token = new MGTokenTextField(window);
    token->setAccessibleName(QStringLiteral("Genres"));
    token->setTokens({QStringLiteral("Rock"), QStringLiteral("Live")});
    token->setGeometry(x, y, 120, 26);
    x += 128;
    auto *search = new MGSearchField(window);
    search->setAccessibleName(QStringLiteral("Search"));
    search->setGeometry(x, y, 160, 26);
    x += 168;
    auto *middle = new MiddleTextField(QStringLiteral("Centred"), window);
    middle->setAlignment(Qt::AlignHCenter);
    middle->setTextColor(ThemeColor::commonTextColor());
    middle->setGeometry(x, y, 90, 26);
    x += 96;
    auto *bgLabel = new CustomTextField(window);
    bgLabel->setBackgroundImg(picture(ThemeColor::accentColor(), QSize(20, 20), QString()));
    bgLabel->setText(QStringLiteral("  Tag"));
    bgLabel->setGeometry(x, y, 60, 26);
}

// Fills the caller's model and shows it in a view that does not own it, so the model has to live
// as long as the rows are to be seen. The items, in contrast, belong to the model once setItem()
// has taken them.
void table(QWidget *window, int y, QStandardItemModel *model)
{
    caption(window, QStringLiteral("Table cells: check (on, off, hidden, disabled), token, image, pie 0/40/100 %"), 20,
            y);
    y += 22;
    auto *view = new QTableView(window);
    model->setRowCount(4);
    model->setColumnCount(4);
    const char *names[] = {"iPhone 12", "Galaxy S9", "Pixel 7", "Camera"};
    for (int r = 0; r < 4; ++r) {
        auto *check = new QStandardItem;
        check->setCheckable(true);
        // Row 0 is checked and row 1 unchecked; rows 2 and 3 are unchecked too, but one is marked
        // hidden and the other disabled, which gives the four cases of the caption.
        check->setCheckState(r == 0 ? Qt::Checked : Qt::Unchecked);
        if (r == 2)
            check->setData(true, MGTableViewCheckCell::HiddenRole);
        if (r == 3)
            check->setEnabled(false);
        model->setItem(r, 0, check);
        // Values are picked by row with at(), which requires an index inside the list, so a fifth
        // row would need a further entry here, in the names and in the progress list.
        model->setItem(
            r, 1,
            new QStandardItem(
                QStringList {QStringLiteral("MP4"), QStringLiteral("MKV"), QStringLiteral("WebM"), QString()}.at(r)));
        auto *image = new QStandardItem(QString::fromLatin1(names[r]));
        image->setData(picture(ThemeColor::slotColor(), QSize(16, 16), QString()), Qt::DecorationRole);
        model->setItem(r, 2, image);
        auto *install = new QStandardItem(QString::fromLatin1(names[r]));
        install->setData(picture(ThemeColor::accentColor(), QSize(36, 36), QStringLiteral("♪")), Qt::DecorationRole);
        install->setData(picture(ThemeColor::accentPressedColor(), QSize(36, 36), QStringLiteral("♪")),
                         MiddleTextAndInstallImageCell::InstallImageRole);
        // The first three rows carry the pie values of the caption; the last carries 101, one step
        // past the full 100.
        install->setData(QList<int> {0, 40, 100, 101}.at(r), MiddleTextAndInstallImageCell::ProgressRole);
        model->setItem(r, 3, install);
    }
    // The model comes first because a header ignores widths for columns it does not have yet.
    // useCellColumns() sets up columns 0 to 2, and the fourth gets its delegate and width here.
    view->setModel(model);
    useCellColumns(*view);
    view->setItemDelegateForColumn(3, new MiddleTextAndInstallImageCell(view));
    view->setColumnWidth(3, 180);
    QPalette pal = view->palette();
    pal.setColor(QPalette::Base, ThemeColor::tableViewcommon_Color().resolvedThemeColor());
    pal.setColor(QPalette::Text, ThemeColor::commonTextColor().resolvedThemeColor());
    view->setPalette(pal);
    // The columns add up to 40 + 80 + 140 + 180 = 440 and the four rows to 160, so 446 x 164 holds
    // the whole table with a few pixels over for the frame.
    view->setGeometry(20, y, 446, 164);
}

// Stacks its controls in one column of width 240, moving y down by hand after each. With x 500 it
// stands to the right of the table, whose right edge is at 466.
void progressAndSliders(QWidget *window, int x, int y)
{
    caption(window, QStringLiteral("Progress (0, 35, 100 %, waiting), conversion bar, capacity; sliders"), x, y);
    y += 22;
    for (double v : {0.0, 35.0, 100.0}) {
        auto *p = new MGProgressIndicator(window);
        p->setDoubleValue(v);
        p->setGeometry(x, y, 240, 10);
        y += 16;
    }
    // This bar is given no value; the waiting look comes from starting its animation.
    auto *waiting = new MGProgressIndicator(window);
    waiting->setGeometry(x, y, 240, 10);
    waiting->startAnimation();
    y += 16;
    auto *conv = new CustomerProgressView(window);
    conv->setBgImage(ImageRef::slice(QStringLiteral("MainSlice"), QStringLiteral("Slice-picture-565_")));
    conv->setFillImage(ImageRef::slice(QStringLiteral("MainSlice"), QStringLiteral("Slice-picture-567_")));
    conv->setRedianLength(4);
    conv->setValue(62);
    conv->setGeometry(x, y, 240, 10);
    y += 16;
    auto *dvd = new DVDCapacityBar(window);
    dvd->setCapacityColor(ThemeColor::color_7B4DBC());
    dvd->setOverColor(ThemeColor::errorColor());
    dvd->setBGColor(ThemeColor::slotColor());
    // The value lies 0.7e9 above the limit (5.4e9 against 4.7e9), so there is an excess for the
    // over colour to mark.
    dvd->setOverValue(4.7e9f);
    dvd->setValue(5.4e9f);
    dvd->setGeometry(x, y, 240, 16);
    y += 24;
    for (int state = 0; state < 3; ++state) {
        auto *s = new ZQCustomSlider(Qt::Horizontal, window);
        s->setToolTip(QStringLiteral("Volume"));
        s->setRange(0, 100);
        // The plain slider stands at 40; the disabled one and the one with tick marks stand at 70.
        s->setValue(state == 0 ? 40 : 70);
        if (state == 1)
            s->setEnabled(false);
        if (state == 2)
            s->setNumberOfTickMarks(6);
        s->setGeometry(x, y, 240, 22);
        y += 26;
    }
    auto *flat = new CustomSlider(Qt::Horizontal, window);
    flat->setToolTip(QStringLiteral("Quality"));
    flat->setRange(0, 100);
    flat->setValue(55);
    flat->setGeometry(x, y, 240, 21);
    y += 26;
    auto *seek = new CustomSliderBar(window);
    seek->setToolTip(QStringLiteral("Position"));
    // The position is counted in units of the length, so 3300 of 10000 puts it 33 % along.
    seek->setLength(10000);
    seek->setPos(3300);
    seek->setGeometry(x, y, 240, 20);
}

// Places six scroll bars side by side. They share one setup through their QScrollBar base, so
// differences between them come from the class, orientation, origin and colours, not from range or
// position.
void scrollers(QWidget *window, int x, int y)
{
    caption(window, QStringLiteral("Scrollers: image (v, h), customizable (layout, code), thin, knob only"), x, y);
    y += 22;
    auto setUp = [](QScrollBar *b, const QString &name) {
        b->setAccessibleName(name);
        // The range goes first because Qt clamps a scroll bar's value to it. A page of 30 over a
        // range of 100 means, by Qt's convention, a knob of 30 / (100 + 30), about 23 % of the
        // track.
        b->setRange(0, 100);
        b->setPageStep(30);
        b->setValue(30);
    };
    auto *v = new MyScroller(Qt::Vertical, window);
    setUp(v, QStringLiteral("Image scroller"));
    v->setGeometry(x, y, 15, 150);
    auto *h = new MyScroller(Qt::Horizontal, window);
    setUp(h, QStringLiteral("Horizontal image scroller"));
    h->setGeometry(x + 24, y, 150, 15);
    auto *layout = new CustomizeScroller(Qt::Vertical, window);
    setUp(layout, QStringLiteral("Customizable scroller"));
    layout->setGeometry(x + 190, y, 15, 150);
    // The same class as the bar before it, but created with the in-code origin instead of the
    // default, so that both variants can be compared.
    auto *code = new CustomizeScroller(Qt::Vertical, window, ControlOrigin::InCode);
    setUp(code, QStringLiteral("Customizable scroller in code"));
    code->setGeometry(x + 214, y, 15, 150);
    auto *thin = new MGScroller(Qt::Vertical, window);
    setUp(thin, QStringLiteral("Thin scroller"));
    thin->setCurrentColor(ThemeColor::boxContentColor());
    thin->setGeometry(x + 238, y, 12, 150);
    auto *knob = new KnobOnlyScroller(Qt::Vertical, window);
    setUp(knob, QStringLiteral("Knob-only scroller"));
    knob->setBackgroundColor(ThemeColor::metadataWndBGColor());
    knob->setGeometry(x + 258, y, 12, 150);
}

void links(QWidget *window, int x, int y)
{
    caption(window, QStringLiteral("Links"), x, y);
    y += 22;
    auto *url = new ZQUrlLabel(window);
    url->setText(QStringLiteral("Why did this download fail?"));
    url->setUrl(QStringLiteral("https://example.org/help/download"));
    url->setEnableClick(true);
    // Called after the text, the address and the click setting, so that they are in place when the
    // string is rebuilt.
    url->resetAttributedString();
    url->setGeometry(x, y, 260, 18);
    y += 22;
    auto *blue = new UrlLabel(window);
    blue->setText(QStringLiteral("https://example.org/a/rather/long/address/to/show"));
    blue->setGeometry(x, y, 200, 16);
    y += 20;
    auto *rich = new HyperlinkTextField(window);
    QPalette pal = rich->palette();
    pal.setColor(QPalette::WindowText, ThemeColor::commonTextColor().resolvedThemeColor());
    rich->setPalette(pal);
    rich->setHtml(QStringLiteral("Read <a href=\"https://example.org/guide\">the guide</a> or "
                                 "<a href=\"https://example.org/faq\">the questions</a>."));
    rich->setGeometry(x, y, 300, 20);
}

} // namespace

namespace ControlsGalleryContent {

// Adds children without removing earlier ones, so a second call on the same window would stack
// another set on top. It should run before the window is shown, because Qt keeps children added to
// a visible parent hidden until they are shown themselves.
Opened build(QWidget &window, QStandardItemModel &model)
{
    Opened opened;
    // The sections do not report their height, so these offsets have to leave enough room by hand.
    // The hover buttons, for example, end at 10 + 22 + 34 + 28 = 94, above the next caption at
    // 110; a taller section means moving the ones below it.
    hoverButtons(&window, 10);
    imageButtons(&window, 110);
    checkBoxes(&window, 170);
    // Fills both fields of the result, which are plain pointers to objects the caller does not get
    // to own.
    popUps(&window, 220, opened.menu, opened.pullDown);
    textFields(&window, 350);
    table(&window, 410, &model);
    progressAndSliders(&window, 500, 410);
    scrollers(&window, 20, 612);
    links(&window, 320, 720);
    return opened;
}

} // namespace ControlsGalleryContent
