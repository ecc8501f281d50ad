/*
 * Draws one row with an icon, a label, a turning badge and a count, and runs the two animations
 * that move the last two. The animations never paint: each tick stores an angle or a font size in
 * a member and asks for a repaint, and paintEvent reads whatever is there. Selection affects
 * nearly every piece, since it picks the background, the icon, the label font, both badge pictures
 * and the count's colour.
 */
#include "NSCategoryItemView.h"

#include "ThemeColor.h"

#include "ViewDrawing.h"

#include <QFontMetricsF>
#include <QPainter>

#include <numbers>

NSCategoryItemView::NSCategoryItemView(QWidget *parent)
    : QWidget(parent)
{
}

NSCategoryItemView::NSCategoryItemView(const QString &label, QWidget *parent)
    : QWidget(parent)
    , label_(label)
{
}

NSCategoryItemView::~NSCategoryItemView()
{
    // The tick handlers write to this object's members, so both animations are stopped before
    // those members go away. The QPointers are null if an animation has already finished and been
    // deleted.
    if (rotationAnimation_)
        rotationAnimation_->stop();
    if (pulse_)
        pulse_->stop();
}

void NSCategoryItemView::setLabel(const QString &label)
{
    label_ = label;
    update();
}

void NSCategoryItemView::setRecordBackgroundColor(const QColor &color)
{
    recordBackgroundColor_ = color;
    update();
}

QString NSCategoryItemView::recordNumberBgImageName() const
{
    // Selection is tested first, so a selected row gets its own badge even when the colour is
    // yellow. The colour itself is not painted here; it only picks the picture.
    if (selected_)
        return QStringLiteral("RecordCountBgs");
    if (recordBackgroundColor_ == QColor(Qt::yellow))
        return QStringLiteral("RecordCountBgDisable");
    return QStringLiteral("RecordCountBg");
}

QImage NSCategoryItemView::recordNumberBgImage() const
{
    return ViewDrawing::namedImage(recordNumberBgImageName());
}

void NSCategoryItemView::setSelected(bool selected)
{
    selected_ = selected;
    update();
}

void NSCategoryItemView::setNumber(int number)
{
    if (number == 0) {
        numberText_.clear();
        update();
        return;
    }
    // 999 is still shown as "999", while 1000 becomes "...". A negative number is shown as it is.
    numberText_ = number > 999 ? QStringLiteral("...") : QString::number(number);
    // A short pulse of the count's size draws the eye to the change.
    if (pulse_)
        pulse_->stop();
    // The size climbs from 12 to 15 in the first 125 ms and is back at 12 after 250 ms; at about
    // 62 ms it is 13.5. Setting the same number again replays the pulse.
    auto *pulse = new QVariantAnimation(this);
    pulse->setDuration(250);
    pulse->setKeyValueAt(0, 12.0);
    pulse->setKeyValueAt(0.5, 15.0);
    pulse->setKeyValueAt(1, 12.0);
    connect(pulse, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        countFontSize_ = v.toReal();
        update();
    });
    pulse_ = pulse;
    pulse->start(QAbstractAnimation::DeleteWhenStopped);
    update();
}

void NSCategoryItemView::showRotationAnimation(bool show)
{
    rotationShown_ = show;
    // Asking again while the badge turns keeps the running animation, so the turn does not jump
    // back to its start.
    if (show && !rotationAnimation_) {
        auto *rotation = new QVariantAnimation(this);
        rotation->setStartValue(0.0);
        rotation->setEndValue(2 * std::numbers::pi);
        rotation->setDuration(1000);
        // A loop count of -1 repeats without end, so only stop() ends the turning and, through
        // DeleteWhenStopped, frees the animation.
        rotation->setLoopCount(-1);
        connect(rotation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            rotation_ = v.toReal();
            update();
        });
        rotationAnimation_ = rotation;
        rotation->start(QAbstractAnimation::DeleteWhenStopped);
    } else if (!show && rotationAnimation_) {
        rotationAnimation_->stop();
    }
    update();
}

void NSCategoryItemView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const qreal w = width(), h = height();
    if (selected_) {
        const QImage over = ViewDrawing::namedImage(QStringLiteral("menu_over"));
        if (!over.isNull())
            p.drawImage(QRectF(rect()), over);
    }
    const QImage icon = selected_ ? icon4Selected_ : icon4Normal_;
    const QSizeF is = ViewDrawing::pointSize(icon);
    // Centred vertically: a 16 point icon in a row 30 high starts at y = 7.
    ViewDrawing::drawImageAt(p, QPointF(15, (h - is.height()) * 0.5), icon);
    if (!label_.isEmpty()) {
        const QFont font = ViewDrawing::systemFont(12, selected_);
        const QFontMetricsF metrics(font);
        const QString text = metrics.elidedText(label_, Qt::ElideRight, w - is.width() - 30);
        const QSizeF t = metrics.size(Qt::TextSingleLine, text);
        p.setFont(font);
        p.setPen(palette().color(QPalette::Highlight));
        // The extra point of width leaves room for rounding in the measured text.
        p.drawText(QRectF(50, (h - t.height()) * 0.5, t.width() + 1, t.height()), Qt::TextSingleLine, text);
    }
    if (rotationShown_) {
        const QImage busy = ViewDrawing::namedImage(selected_ ? QStringLiteral("refresh") : QStringLiteral("rotation"));
        const QSizeF s = ViewDrawing::pointSize(busy);
        p.save();
        // The origin moves to the badge's centre so that it turns in place. In a row 200 wide, a
        // 16 point badge has its left edge at 135 and its centre at 143.
        p.translate(w - 65 + s.width() / 2, h / 2);
        // Radians become degrees, and the minus sign makes the turn counter-clockwise, because
        // positive angles in QPainter turn clockwise on screen. A quarter turn, pi / 2, gives -90.
        p.rotate(-rotation_ * 180 / std::numbers::pi);
        p.drawImage(QRectF(-s.width() / 2, -s.height() / 2, s.width(), s.height()), busy);
        p.restore();
    }
    if (!numberText_.isEmpty()) {
        const QImage badge = recordNumberBgImage();
        const QSizeF b = ViewDrawing::pointSize(badge);
        // The right edge stays 15 points from the row's end whatever the picture's width: 200 wide
        // with a 30 point badge starts at x = 155.
        const QRectF frame(w - 15 - b.width(), (h - b.height()) * 0.5, b.width(), b.height());
        if (!badge.isNull())
            p.drawImage(frame, badge);
        QFont font = ViewDrawing::systemFont(countFontSize_);
        p.setFont(font);
        p.setPen(selected_ ? ThemeColor::countBadgeSelectedTextColor().resolvedThemeColor()
                           : ThemeColor::countBadgeTextColor().resolvedThemeColor());
        p.drawText(frame, Qt::AlignCenter, numberText_);
    }
}
