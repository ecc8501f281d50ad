/*
 * Paints one checkable mode button by hand: a frame, an illustration in the top part and the
 * caption below. The constructor fixes the mode and caption, and each repaint takes its colours
 * and picture from the checked, hover and focus state. A click merely toggles the button, so
 * settling which one of a group is chosen is left to the owner, through setChecked.
 */
#include "VideoModeButton.h"

#include "ThemeColor.h"
#include "UIManager.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int kImageHeight = 60;

// The skin's illustration of a mode (normal and alternate).
QString sliceName(int mode, bool alternate)
{
    // The order is the mode number, so mode 3 when checked gives 3D360LeftRightAlt; a number
    // outside 0 to 5 takes the first name.
    static const char *const names[]
        = {"2D180", "2D360", "3D180LeftRight", "3D360LeftRight", "3D180TopBottom", "3D360TopBottom"};
    const QString name = QString::fromLatin1(names[(mode >= 0 && mode <= 5) ? mode : 0]);
    return alternate ? name + QStringLiteral("Alt") : name;
}

} // namespace

VideoModeButton::VideoModeButton(int mode, const QString &caption, QWidget *parent)
    : QAbstractButton(parent)
    , m_mode(mode)
{
    setCheckable(true);
    setText(caption);
    setToolTip(caption);
    setCursor(Qt::PointingHandCursor);
    // Takes focus by Tab as well as by click, since paintEvent outlines the focused button.
    setFocusPolicy(Qt::StrongFocus);
}

void VideoModeButton::setEditorStyle(bool editor)
{
    m_editor = editor;
    update();
}

QSize VideoModeButton::sizeHint() const
{
    return QSize(96, kImageHeight + 40);
}

void VideoModeButton::drawIllustration(QPainter &painter, const QRectF &rect) const
{
    const QImage slice = UIManager::sliceNamedInIllustration(sliceName(m_mode, isChecked()));
    if (!slice.isNull()) {
        painter.drawImage(rect, slice);
        return;
    }
    const QColor line = isChecked() ? QColor(ThemeColor::accentColor()) : QColor(ThemeColor::color_B1B1B1());
    painter.setPen(QPen(line, 1.5));
    painter.setBrush(Qt::NoBrush);
    // For a button 96 wide the picture is 95 by 60, which leaves a screen of 67 by 44.
    const QRectF screen = rect.adjusted(14, 8, -14, -8);
    painter.drawRoundedRect(screen, 4, 4);
    // A mode out of range fails both tests and is drawn as 2D 180, in step with sliceName.
    const bool stereo = m_mode >= 2 && m_mode <= 5;
    const bool full = m_mode == 1 || m_mode == 3 || m_mode == 5;
    QList<QRectF> views {screen};
    if (m_mode == 2 || m_mode == 3) {
        painter.drawLine(QPointF(screen.center().x(), screen.top()), QPointF(screen.center().x(), screen.bottom()));
        views = {QRectF(screen.topLeft(), QSizeF(screen.width() / 2, screen.height())),
                 QRectF(QPointF(screen.center().x(), screen.top()), QSizeF(screen.width() / 2, screen.height()))};
    } else if (m_mode == 4 || m_mode == 5) {
        painter.drawLine(QPointF(screen.left(), screen.center().y()), QPointF(screen.right(), screen.center().y()));
        views = {QRectF(screen.topLeft(), QSizeF(screen.width(), screen.height() / 2)),
                 QRectF(QPointF(screen.left(), screen.center().y()), QSizeF(screen.width(), screen.height() / 2))};
    }
    for (const QRectF &view : std::as_const(views)) {
        // A horizon: half a circle for 180 degrees, a whole ellipse for 360.
        const QRectF horizon
            = view.adjusted(view.width() * 0.2, view.height() * 0.25, -view.width() * 0.2, -view.height() * 0.25);
        // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock, so 0
        // to 180 * 16 is the upper half.
        if (full)
            painter.drawEllipse(horizon);
        else
            painter.drawArc(horizon, 0, 180 * 16);
    }
    QFont small = font();
    small.setPixelSize(9);
    small.setBold(true);
    painter.setFont(small);
    painter.drawText(screen.adjusted(3, 1, -3, -1), Qt::AlignRight | Qt::AlignBottom,
                     stereo ? QStringLiteral("3D") : QStringLiteral("2D"));
}

void VideoModeButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel offset puts one-pixel lines on pixel centres, so they stay sharp with
    // antialiasing.
    const QRectF image(0.5, 0.5, width() - 1.0, kImageHeight);
    if (isChecked()) {
        painter.setPen(QPen(QColor(ThemeColor::accentColor()), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(image.adjusted(1, 1, -1, -1), 5, 5);
    } else if (underMouse() || hasFocus()) {
        painter.setPen(QPen(QColor(ThemeColor::color_B1B1B1()), 1));
        painter.drawRoundedRect(image.adjusted(1, 1, -1, -1), 5, 5);
    }
    drawIllustration(painter, image);
    // On the editor's dark box the captions stay white in both themes; the chosen one is bold.
    QColor textColour = m_editor ? QColor(Qt::white) : QColor(ThemeColor::commonTextColor());
    if (isChecked() && !m_editor)
        textColour = ThemeColor::accentColor();
    // Pen and font are set again from here on because drawIllustration may have left its own in
    // the painter.
    painter.setPen(textColour);
    QFont caption = font();
    caption.setPixelSize(11);
    caption.setBold(isChecked() && m_editor);
    painter.setFont(caption);
    painter.drawText(QRectF(0, kImageHeight + 2, width(), height() - kImageHeight - 2),
                     Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, text());
}
