/*
 * Draws a pop-up button from three bezel images, an optional image and a shortened title, or
 * leaves the drawing to the platform style. A left press opens the menu directly, while the
 * clicked signal opens it for the keyboard at the same place, the button's lower left corner. The
 * title area takes its height from the bezel, so the text stays in line with the artwork.
 */
#include "CustomPopUpButton.h"

#include "BundleImages.h"
#include "CustomPopUpLook.h"
#include "FocusMark.h"
#include "ThemeColor.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionComboBox>

// Left presses and all releases are kept from the base class, so the mouse raises no clicked and
// the menu does not open twice.
CustomPopUpButton::CustomPopUpButton(QWidget *parent)
    : PopUpButtonBase(parent)
{
    // The keyboard opens the menu too.
    connect(this, &QAbstractButton::clicked, this, [this] { popUpMenuAt(QPoint(0, height())); });
}

void CustomPopUpButton::setLeftImage(const QImage &image)
{
    left_ = image;
}

void CustomPopUpButton::setMiddleImage(const QImage &image)
{
    middle_ = image;
}

void CustomPopUpButton::setRightImage(const QImage &image)
{
    right_ = image;
}

void CustomPopUpButton::setTitleImage(const QImage &image)
{
    titleImage_ = image;
    update();
}

void CustomPopUpButton::setUseSystemDraw(bool system)
{
    useSystemDraw_ = system;
}

void CustomPopUpButton::setTitleAttribute(const TitleAttributes &attributes)
{
    attributes_ = attributes;
    update();
}

QList<QImage> CustomPopUpButton::bezelImages() const
{
    // All three or none: if one part is missing the whole set comes from the resources, so two
    // designs are not mixed.
    if (!left_.isNull() && !middle_.isNull() && !right_.isNull())
        return {left_, middle_, right_};
    const QImage l = BundleImages::imageNamed(QStringLiteral("Big_PopUpLeft"));
    const QImage m = BundleImages::imageNamed(QStringLiteral("Big_PopUpMiddle"));
    const QImage r = BundleImages::imageNamed(QStringLiteral("Big_PopUpRight"));
    // An empty list stands for no bezel, and callers test for it before they take an element.
    if (l.isNull() || m.isNull() || r.isNull())
        return {};
    return {l, m, r};
}

QRectF CustomPopUpButton::standardTitleRect() const
{
    // The platform's title area of a pop-up: inset from the left, clear of the arrows at the right.
    const QList<QImage> bezel = bezelImages();
    const qreal h = bezel.isEmpty() ? height() : bezel.first().deviceIndependentSize().height();
    // At 160 wide the title gets 160 - 8 - 22 = 130.
    return QRectF(8, 0, width() - 8 - 22, h);
}

QRectF CustomPopUpButton::titleRectForBounds() const
{
    std::optional<QSizeF> image;
    if (!titleImage_.isNull())
        image = titleImage_.deviceIndependentSize();
    return CustomPopUpLook::titleRect(rect(), standardTitleRect(), image);
}

QSize CustomPopUpButton::sizeHint() const
{
    return QSize(160, 26);
}

void CustomPopUpButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setRenderHint(QPainter::Antialiasing);
    if (useSystemDraw_) {
        QStyleOptionComboBox opt;
        // Carries over the enabled and focus state, so the style shows both itself and the dimming
        // and focus mark below are not needed.
        opt.initFrom(this);
        opt.currentText = text();
        if (!titleImage_.isNull())
            opt.currentIcon = QIcon(QPixmap::fromImage(titleImage_));
        style()->drawComplexControl(QStyle::CC_ComboBox, &opt, &p, this);
        style()->drawControl(QStyle::CE_ComboBoxLabel, &opt, &p, this);
        return;
    }
    if (!isEnabled())
        p.setOpacity(0.5);
    const QList<QImage> bezel = bezelImages();
    if (!bezel.isEmpty())
        drawBezel(p, CustomPopUpLook::bezelRect(rect(), bezel[0].deviceIndependentSize().height()), bezel);
    // Only one image is drawn, and the title image wins over the selected item's.
    if (!titleImage_.isNull())
        p.drawImage(CustomPopUpLook::titleImageRect(titleImage_.deviceIndependentSize()), titleImage_);
    else if (selectedItem() && !selectedItem()->image().isNull())
        p.drawImage(CustomPopUpLook::itemImageRect(rect(), selectedItem()->image().deviceIndependentSize()),
                    selectedItem()->image());
    if (!text().isEmpty()) {
        // The font goes in first because the title is shortened with the metrics of the painter's
        // font.
        p.setFont(attributes_.font.value_or(font()));
        // The title sits on the bezel artwork, the same in both themes.
        p.setPen(attributes_.color.value_or(ThemeColor::hBFillNormalTextColor().resolvedThemeColor()));
        const QRectF t = titleRectForBounds();
        p.drawText(t, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   QFontMetrics(p.font()).elidedText(text(), Qt::ElideRight, int(t.width())));
    }
    FocusMark::paint(p, *this);
}

void CustomPopUpButton::mousePressEvent(QMouseEvent *event)
{
    // A pop-up opens its menu on the press, over the button.
    if (event->button() == Qt::LeftButton && isEnabled()) {
        popUpMenuAt(QPoint(0, height()));
        event->accept();
        return;
    }
    PopUpButtonBase::mousePressEvent(event);
}

// Ends the press handled above, which the base class never saw, so the release is kept from it as
// well.
void CustomPopUpButton::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
}
