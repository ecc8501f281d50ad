/*
 * Builds the About window from a content value in one go and afterwards only recolours it. The
 * constructor creates the labels and links and hides those with nothing to show, then
 * layoutFields() arranges them and theme() colours them. The same theme() runs again whenever the
 * theme observer reports a change. The helpers in the unnamed namespace give fields and links a
 * common look and present the window to screen readers as a dialog.
 */
#include "AboutWindowCtrl.h"

#include "ControlAccessibility.h"
#include "Localizer.h"
#include "TextFieldColours.h"
#include "ThemeColor.h"
#include "WidgetHelpers.h"
#include "ZQUrlLabel.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr int kWidth = 420;

// Some texts are looked up by a key rather than by their English wording; without a translation for
// the key there is no text (the key itself is never shown).
QString textForKey(const QString &key)
{
    // A result equal to the key counts as "no translation", so a translation spelled exactly like
    // its key gives an empty text as well.
    const QString text = Localizer::string(key);
    return text == key ? QString() : text;
}

QLabel *makeField(QWidget *parent, int pixelSize)
{
    auto *field = new QLabel(parent);
    QFont f = field->font();
    f.setPixelSize(pixelSize);
    field->setFont(f);
    field->setAlignment(Qt::AlignHCenter);
    // The window's width is fixed, so a long text has to wrap and grow downwards.
    field->setWordWrap(true);
    field->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return field;
}

ZQUrlLabel *makeLink(QWidget *parent, const QString &text, const QString &url)
{
    auto *link = new ZQUrlLabel(parent, ControlOrigin::FromLayout);
    // Font and text are set first because the size hint read further down depends on both.
    QFont f = link->font();
    f.setPixelSize(12);
    link->setFont(f);
    link->setStringValue(text);
    link->setUrl(url);
    link->setEnableClick(true);
    link->setAccessibleName(text);
    link->setToolTip(url);
    // The clickable area is worked out from the label's size, so the size is settled here, before the
    // layout places it.
    link->setFixedSize(link->sizeHint() + QSize(4, 0));
    // A link without an address would do nothing when clicked.
    link->setVisible(!url.isEmpty());
    return link;
}

void setTextColour(QLabel &label, const QColor &colour)
{
    // Works on a copy of the label's own palette, so its other colour roles stay as they were.
    QPalette pal = label.palette();
    pal.setColor(QPalette::WindowText, colour);
    label.setPalette(pal);
}

// The window is a plain widget, which screen readers would take for a filler: it is a dialog.
QAccessibleInterface *aboutAccessible(const QString &className, QObject *object)
{
    // A factory can be asked about objects of other classes too; the cast is null for those, and a
    // null answer leaves them to another factory.
    auto *window = qobject_cast<AboutWindowCtrl *>(object);
    if (className != QLatin1String("AboutWindowCtrl") || !window)
        return nullptr;
    return new QAccessibleWidget(window, QAccessible::Dialog);
}

} // namespace

// Qt::CustomizeWindowHint switches off the default title bar buttons, so the two hints after it
// leave a title and a close box but no minimize or maximize button. The labels and links are
// children of the window and are deleted with it.
AboutWindowCtrl::AboutWindowCtrl(const AboutWindowContent &content, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    // Done before the window can be shown, so that the first query of a screen reader already
    // finds the dialog role.
    ControlAccessibility::installOnce(&aboutAccessible);
    setWindowTitle(Localizer::string(QStringLiteral("About")));
    setAccessibleName(windowTitle());

    iconImageView_ = new QLabel(this);
    iconImageView_->setAlignment(Qt::AlignHCenter);
    const QIcon icon = QApplication::windowIcon();
    // Without an application icon the label is hidden, and the layout then reserves no row for it.
    if (!icon.isNull())
        iconImageView_->setPixmap(icon.pixmap(64, 64));
    iconImageView_->setVisible(!icon.isNull());

    displayBrand_ = makeField(this, 15);
    displayBrand_->setText(Localizer::string(QStringLiteral("Pelliqo")));
    displayName_ = makeField(this, 24);
    displayName_->setText(content.name);
    displayVersion_ = makeField(this, 12);
    // Version 2.1 reads "Version: 2.1" in English; an empty version leaves the field empty instead
    // of showing the caption alone.
    displayVersion_->setText(
        content.version.isEmpty()
            ? QString()
            : QStringLiteral("%1 %2").arg(Localizer::string(QStringLiteral("Version:")), content.version));
    companyInfo_ = makeField(this, 12);
    companyInfo_->setText(textForKey(QStringLiteral("CFBundleCompanyIntroduction")));
    // A child hidden explicitly stays hidden when its window is shown later, so visibility can be
    // settled here.
    companyInfo_->setVisible(!companyInfo_->text().isEmpty());
    learnMore_ = makeField(this, 12);
    const QString learnMore = textForKey(QStringLiteral("learnmore"));
    if (!learnMore.isEmpty())
        learnMore_->setText(learnMore);
    learnMore_->setVisible(!learnMore.isEmpty());
    copyright_ = makeField(this, 11);
    copyright_->setVisible(false);
    librariesTitle_ = makeField(this, 12);
    librariesTitle_->setText(Localizer::string(QStringLiteral("Open-source libraries")));
    libraries_ = makeField(this, 11);
    QStringList lines;
    // Gives lines such as "SQLite — Public domain". Both texts go into one arg() call, which fills
    // the markers in a single pass, so a "%2" inside a name would not be replaced.
    for (const AboutWindowContent::Library &library : content.libraries)
        lines << QStringLiteral("%1 \u2014 %2").arg(library.name, library.licence);
    libraries_->setText(lines.join(QLatin1Char('\n')));
    librariesTitle_->setVisible(!lines.isEmpty());
    libraries_->setVisible(!lines.isEmpty());

    // A visible link needs a caption, so here a missing translation falls back to English wording
    // instead of an empty text.
    const QString homepage = textForKey(QStringLiteral("Homepage"));
    const QString product = textForKey(QStringLiteral("ProductOverview"));
    homePage_ = makeLink(this, homepage.isEmpty() ? QStringLiteral("Homepage") : homepage, content.homePageUrl);
    productPage_
        = makeLink(this, product.isEmpty() ? QStringLiteral("Product Overview") : product, content.productPageUrl);

    // The order counts: layoutFields() and theme() use the child widgets without null checks, so
    // these must all exist, and the height is computed from the visibility set above. The observer
    // comes last, when the window is complete; its lambda captures this, so the registration must
    // not outlive the window.
    layoutFields();
    theme();
    themeObserver_ = TextFieldColours::onThemeChange([this] { theme(); });
}

void AboutWindowCtrl::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Only a bare Escape gets here. close() hides the window without deleting it, as
        // Qt::WA_DeleteOnClose is not set, so the same object can be shown again.
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void AboutWindowCtrl::layoutFields()
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(6);
    column->addWidget(iconImageView_);
    column->addWidget(displayBrand_);
    column->addWidget(displayName_);
    column->addWidget(displayVersion_);
    column->addSpacing(8);
    column->addWidget(companyInfo_);
    column->addWidget(learnMore_);
    // The stretches on both sides keep the links centred, also when one of them is hidden.
    auto *links = new QHBoxLayout();
    links->setSpacing(24);
    links->addStretch();
    links->addWidget(homePage_);
    links->addWidget(productPage_);
    links->addStretch();
    column->addSpacing(8);
    column->addLayout(links);
    column->addSpacing(8);
    column->addWidget(librariesTitle_);
    column->addWidget(libraries_);
    column->addWidget(copyright_);
    // The width is fixed before adjustSize(), so that the height is worked out for the text as it
    // wraps at that width.
    setFixedWidth(kWidth);
    adjustSize();
}

void AboutWindowCtrl::showWindow()
{
    WidgetHelpers::showOverMainWindow(this);
}

void AboutWindowCtrl::theme()
{
    WidgetHelpers::fillBackground(*this, ThemeColor::windowBackgroundColor());
    const QColor text = ThemeColor::commonTextColor();
    for (QLabel *field : {displayBrand_, displayName_, displayVersion_, companyInfo_, learnMore_, copyright_,
                          librariesTitle_, libraries_})
        setTextColour(*field, text);
    // Links take a colour of their own instead of the palette's text colour; it is set before the
    // reset so that the reset finds the new one.
    for (ZQUrlLabel *link : {homePage_, productPage_}) {
        link->setNormalForegroundColor(ThemeColor::orangeTextColor());
        link->resetAttributedString();
    }
    update();
}
