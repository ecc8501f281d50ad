/*
 * Draws a combo box by hand from skin slices while QComboBox keeps the items, the selection and
 * the popup. arrowRect is the measure for the rest: textRect ends where it begins, a press on an
 * editable box is tested against it, and painting puts the arrow in it. The list's colours go
 * through applyListColours and the line edit of an editable box through placeLineEdit; both can be
 * run again whenever something they depend on may have changed.
 */
#include "MGComboBox.h"

#include "FocusMark.h"
#include "KnobOnlyScroller.h"
#include "PullDownLook.h"
#include "SliceAssistant.h"
#include "ThemeColor.h"
#include "UIManager.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

namespace {

PullDownLook::Resolved innerLook()
{
    return PullDownLook::resolve({}, 4);
}

} // namespace

MGComboBox::MGComboBox(QWidget *parent)
    : QComboBox(parent)
    , dropDownColor_(ThemeColor::metadataWndBGColor())
{
    auto *scroller = new KnobOnlyScroller(Qt::Vertical, view());
    scroller->setBackgroundColor(ThemeColor::metadataWndBGColor());
    // The view takes ownership of the scroller and drops the bar it had.
    view()->setVerticalScrollBar(scroller);
    setFocusPolicy(Qt::StrongFocus);
    applyListColours();
}

void MGComboBox::setDropDownMenuBGColor(const ColorRef &color)
{
    dropDownColor_ = color;
    applyListColours();
}

void MGComboBox::applyListColours()
{
    QPalette pal = view()->palette();
    const QColor bg = dropDownColor_.resolve();
    pal.setColor(QPalette::Base, bg);
    pal.setColor(QPalette::Window, bg);
    pal.setColor(QPalette::Text, ThemeColor::commonTextColor().resolvedThemeColor());
    view()->setPalette(pal);
    view()->setAutoFillBackground(true);
}

QRectF MGComboBox::arrowRect() const
{
    const PullDownLook::Resolved l = innerLook();
    const QImage arrow = UIManager::sliceNamed(l.arrow[PullDownLook::Normal], l.imageName);
    return PullDownLook::frameForComponent(PullDownLook::Arrow, rect(), QSizeF(0, 0),
                                           arrow.isNull() ? QSizeF(0, 0) : arrow.deviceIndependentSize(), true);
}

QRectF MGComboBox::textRect() const
{
    // Has the full height but starts at 2, so it ends 2 below the box and callers trim it. In a
    // box 24 high with the arrow at x 100 it spans x 0 to 100 and y 2 to 26.
    return QRectF(0, 2, arrowRect().x(), height());
}

QSize MGComboBox::sizeHint() const
{
    return QSize(std::max(QComboBox::sizeHint().width(), 120), 24);
}

void MGComboBox::placeLineEdit()
{
    if (QLineEdit *edit = lineEdit()) {
        edit->setFrame(false);
        QPalette pal = edit->palette();
        pal.setColor(QPalette::Base, Qt::transparent);
        pal.setColor(QPalette::Text, PullDownLook::titleColor(innerLook(), isEnabled(), false));
        edit->setPalette(pal);
        // In that same box the editor gets x 6 to 100 and y 2 to 22, leaving 2 free above and
        // below.
        edit->setGeometry(textRect().adjusted(6, 0, 0, -4).toRect());
    }
}

void MGComboBox::resizeEvent(QResizeEvent *event)
{
    QComboBox::resizeEvent(event);
    placeLineEdit();
}

void MGComboBox::showPopup()
{
    // Resolves the colour references again, so the list opens with what they stand for now.
    applyListColours();
    QComboBox::showPopup();
}

void MGComboBox::mousePressEvent(QMouseEvent *event)
{
    // Editable: the text part edits and only the arrow opens the list; otherwise any press opens it.
    if (event->button() == Qt::LeftButton && (!isEditable() || arrowRect().contains(event->position()))) {
        showPopup();
        event->accept();
        return;
    }
    QComboBox::mousePressEvent(event);
}

void MGComboBox::paintEvent(QPaintEvent *)
{
    // The line edit can appear without a resize, when the box is made editable, and its text
    // colour depends on the enabled state.
    placeLineEdit();
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!isEnabled())
        p.setOpacity(0.5);
    const PullDownLook::Resolved l = innerLook();
    SliceAssistant::draw9PartImage(p, rect(), l.background[PullDownLook::Normal], l.imageName,
                                   QPainter::CompositionMode_SourceOver, 1.0, true);
    const QImage arrow = UIManager::sliceNamed(l.arrow[PullDownLook::Normal], l.imageName);
    if (!arrow.isNull())
        p.drawImage(arrowRect(), arrow);
    if (!isEditable() && !currentText().isEmpty()) {
        p.setPen(PullDownLook::titleColor(l, isEnabled(), false));
        // The elision below uses this same width, 92 for an arrow at x 100, so long text stops
        // before the arrow.
        const QRectF t = textRect().adjusted(8, -2, 0, 0);
        p.drawText(t, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   fontMetrics().elidedText(currentText(), Qt::ElideRight, int(t.width())));
    }
    // An editable box shows its caret instead.
    if (!isEditable())
        FocusMark::paint(p, *this);
}
