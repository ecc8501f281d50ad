/*
 * Draws one cell of the image grid and turns mouse input into two callbacks, one for commands and
 * one for clicks. The constructor builds fixed child widgets once; setRepresentedObject then swaps
 * the item behind them and flush copies the item's state into them, so a cell can be reused for
 * another image. Control flows the other way through sendCommand and the mouse handlers, which
 * pass the cell itself so that the receiver can look up its position. Selection is kept apart from
 * the item: it lives in m_selected and is set from outside.
 */
#include "ICCollectionViewItem.h"

#include "AccessibleControl.h"
#include "ControlAccessibility.h"
#include "ICThumbnailView.h"
#include "Localizer.h"
#include "MGCheckButton.h"
#include "MGHoverButton.h"
#include "ThemeColor.h"
#include "UIManager.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// A picture of the grid reads as a list item named by its image, selected as it shows; pressing it
// is a click on it. Its check box and tool buttons are its children.
std::optional<AccessibleControl::Spec> cellAccessibleSpec(const QString &className, QWidget *)
{
    // Class names other than this one get no spec. The exact match also makes the static_cast in
    // the state callback valid.
    if (className != QLatin1String("ICCollectionViewItem"))
        return std::nullopt;
    AccessibleControl::Spec s;
    s.role = QAccessible::ListItem;
    s.text = [](const QWidget &w) { return w.accessibleName(); };
    s.state = [](const QWidget &w, QAccessible::State &st) {
        st.selectable = true;
        st.selected = static_cast<const ICCollectionViewItem &>(w).isSelected();
    };
    const AccessibleControl::Action press = ControlAccessibility::pressByClick();
    s.actions = [press](const QWidget &) { return QList<AccessibleControl::Action> {press}; };
    return s;
}

QAccessibleInterface *cellAccessibleFactory(const QString &className, QObject *object)
{
    return ControlAccessibility::fromSpec(className, object, &cellAccessibleSpec);
}

} // namespace

ICCollectionViewItem::ICCollectionViewItem(QWidget *parent)
    : QFrame(parent)
{
    ControlAccessibility::install();
    ControlAccessibility::installOnce(&cellAccessibleFactory);
    // The window's relayoutGrid repeats the width 176 when it works out columns, so both must
    // change together. The 160 of the thumbnail is what the two side margins of 8 leave: 176 - 16.
    setFixedSize(176, 200);
    setAccessibleName(Localizer::string(QStringLiteral("Image")));
    m_itemImageView = new ICThumbnailView(this);
    m_itemImageView->setFixedSize(160, 120);
    // The badge is a child of the thumbnail view and belongs to no layout, so it lies over the
    // picture's top left corner and takes no room in the cell.
    m_status = new QLabel(m_itemImageView);
    m_status->setGeometry(4, 4, 24, 24);
    m_status->hide();

    m_btnChecked = new MGCheckButton(this);
    m_btnChecked->setAccessibleName(Localizer::string(QStringLiteral("Convert this image")));
    connect(m_btnChecked, &QAbstractButton::clicked, this, [this] {
        // The item is updated before the command goes out, because the window answers command 4 by
        // reading checked() from its items.
        if (m_item)
            m_item->setChecked(m_btnChecked->state() == 1);
        sendCommand(4);
    });
    m_lblTitle = new QLabel(this);
    QPalette titlePalette = m_lblTitle->palette();
    titlePalette.setColor(QPalette::WindowText, QColor(177, 177, 177));
    m_lblTitle->setPalette(titlePalette);
    m_lblOutputInfo = new QLabel(this);

    // The row index is the command number that the button sends, so the rows can't be reordered
    // freely. Each row's slices go in the order normal, hover, down, disabled, and the tip is the
    // English key for the translation.
    const struct
    {
        const char *tip;
        const char *slices[4];
    } looks[4] = {
        {"Delete", {"KPX-icon-172", "KPX-icon-172", "KPX-icon-186", "KPX-icon-172"}},
        {"Settings", {"KPX-170_", "KPX-177_", "KPX-183_", "KPX-189_"}},
        {"Crop", {"KPX-166_", "KPX-175_", "KPX-181_", "KPX-187_"}},
        {"Effect", {"KPX-168_", "KPX-176_", "KPX-182_", "KPX-188_"}},
    };
    auto *strip = new QHBoxLayout;
    for (int tag = 0; tag < 4; ++tag) {
        auto *button = new MGHoverButton(this);
        button->setImageName(QStringLiteral("TBFuctions"));
        button->setDrawMode(0);
        button->setNormalSliceName(QString::fromLatin1(looks[tag].slices[0]));
        button->setHoverSliceName(QString::fromLatin1(looks[tag].slices[1]));
        button->setDownSliceName(QString::fromLatin1(looks[tag].slices[2]));
        button->setDisableSliceName(QString::fromLatin1(looks[tag].slices[3]));
        button->setToolTip(Localizer::string(QString::fromLatin1(looks[tag].tip)));
        button->setAccessibleName(button->toolTip());
        button->setFixedSize(22, 22);
        connect(button, &QAbstractButton::clicked, this, [this, tag] { sendCommand(tag); });
        m_buttons[tag] = button;
    }
    // The tools keep their places whether or not the delete button shows: it sits apart at the far end
    // and keeps its room while hidden, so a click aimed at a tool never lands on it.
    for (int tag = 1; tag < 4; ++tag)
        strip->addWidget(m_buttons[tag]);
    strip->addStretch();
    QSizePolicy keepRoom = m_buttons[0]->sizePolicy();
    keepRoom.setRetainSizeWhenHidden(true);
    m_buttons[0]->setSizePolicy(keepRoom);
    strip->addWidget(m_buttons[0]);
    m_buttons[0]->hide(); // the delete button shows while the mouse is inside

    auto *head = new QHBoxLayout;
    head->addWidget(m_btnChecked);
    head->addWidget(m_lblTitle, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->setSpacing(2);
    layout->addLayout(head);
    layout->addWidget(m_itemImageView);
    layout->addLayout(strip);
    layout->addWidget(m_lblOutputInfo);
    // Gives the output line its unselected colour from the start; without this it would keep the
    // default palette until the first selection change.
    setSelected(false);
}

// Returns null for a command without a button, such as 4, which comes from the check box.
MGHoverButton *ICCollectionViewItem::commandButton(int command) const
{
    return command >= 0 && command < 4 ? m_buttons[command] : nullptr;
}

// A null item is stored, but flush then returns early and the widgets go on showing the previous
// image.
void ICCollectionViewItem::setRepresentedObject(IM_ImageItemCtrlPtr item)
{
    m_item = std::move(item);
    flush();
}

void ICCollectionViewItem::flush()
{
    if (!m_item)
        return;
    m_itemImageView->setImage(m_item->thumbnail());
    m_lblTitle->setText(m_item->imageItem()->displayName());
    setAccessibleName(m_item->imageItem()->displayName());
    m_btnChecked->setState(m_item->checked() ? 1 : 0);
    m_lblOutputInfo->setText(m_item->outputInfo());
    const qint64 status = m_item->status();
    // A waiting item leaves the badge just as it was; the text, picture and check box above are
    // already up to date by then.
    if (status == IM_ImageItemCtrl::Waiting)
        return;
    // A cancelled item shares the failed badge and its tooltip. Statuses not named here, such as
    // Ready, clear the badge, so resetting an item to Ready removes an old result from the cell.
    if (status == IM_ImageItemCtrl::Converted || status == IM_ImageItemCtrl::Failed
        || status == IM_ImageItemCtrl::Cancelled) {
        const bool done = status == IM_ImageItemCtrl::Converted;
        const QImage badge = UIManager::sliceNamed(done ? QStringLiteral("Successed") : QStringLiteral("Failed"),
                                                   QStringLiteral("TBFuctions"));
        m_status->setPixmap(QPixmap::fromImage(badge));
        m_status->setToolTip(Localizer::string(done ? QStringLiteral("Converted") : QStringLiteral("Failed")));
        m_status->setAccessibleName(m_status->toolTip());
        m_status->show();
    } else {
        m_status->clear();
        m_status->setToolTip(QString());
        m_status->setAccessibleName(QString());
        m_status->hide();
    }
}

// The selection shows in two places: the colour of the output line is set here, while the border
// is drawn by paintEvent after update() asks for a repaint.
void ICCollectionViewItem::setSelected(bool selected)
{
    m_selected = selected;
    QPalette palette = m_lblOutputInfo->palette();
    palette.setColor(QPalette::WindowText,
                     selected ? QColor(ThemeColor::orangeLineColor()) : QColor(ThemeColor::commonTextColor()));
    m_lblOutputInfo->setPalette(palette);
    update();
}

void ICCollectionViewItem::sendCommand(int command)
{
    if (m_command)
        m_command(command, *this);
}

// Moving from the cell onto one of its children sends no leave event to the cell, so the delete
// button stays shown while the mouse goes to it.
void ICCollectionViewItem::enterEvent(QEnterEvent *event)
{
    m_buttons[0]->show();
    QFrame::enterEvent(event);
}

void ICCollectionViewItem::leaveEvent(QEvent *event)
{
    m_buttons[0]->hide();
    QFrame::leaveEvent(event);
}

void ICCollectionViewItem::mousePressEvent(QMouseEvent *event)
{
    if (m_click)
        m_click(*this, event->modifiers(), 1);
    QFrame::mousePressEvent(event);
}

// The base class is left out because its double click handler calls mousePressEvent, which would
// report one more single click. The first press of a double click has already been reported as 1.
void ICCollectionViewItem::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (m_click)
        m_click(*this, event->modifiers(), 2);
}

void ICCollectionViewItem::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(ThemeColor::tableViewcommon_Color()));
    if (m_selected) {
        painter.setPen(QPen(QColor(ThemeColor::orangeLineColor()), 3));
        // The adjustment keeps the 3 pixel pen inside the widget. At 176 wide the vertical lines
        // run at x 1 and 174, covering pixels 0 to 2 and 173 to 175.
        painter.drawRect(rect().adjusted(1, 1, -2, -2));
    }
}
