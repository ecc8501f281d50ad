/*
 * Builds a line edit with a leading search action and a trailing cancel action over a background
 * drawn by inner_. Return and the search action emit searchRequested with the text, while cancel
 * empties the field and emits it with a null string. theme() loads icons, placeholder and colours,
 * once during construction and again from the theme callback.
 */
#include "MGSearchField.h"

#include "Localizer.h"
#include "SliceAssistant.h"
#include "TextFieldColours.h"
#include "ThemeColor.h"
#include "UIManager.h"

#include <QAction>
#include <QIcon>
#include <QPainter>

namespace {

// A slice that is not found is left out, so the icon may have one state or none. The pressed image
// is stored as QIcon::Active, the mode Qt uses while the user interacts with a button.
QIcon twoStateIcon(const QString &normal, const QString &pressed)
{
    QIcon icon;
    const QImage n = UIManager::sliceNamedInMain(normal);
    const QImage a = UIManager::sliceNamedInMain(pressed);
    if (!n.isNull())
        icon.addPixmap(QPixmap::fromImage(n), QIcon::Normal);
    if (!a.isNull())
        icon.addPixmap(QPixmap::fromImage(a), QIcon::Active);
    return icon;
}

} // namespace

MGSearchField::MGSearchField(QWidget *parent)
    : QLineEdit(parent)
    , search_(new QAction(this))
    , cancel_(new QAction(this))
{
    setFrame(false);
    addAction(search_, QLineEdit::LeadingPosition);
    addAction(cancel_, QLineEdit::TrailingPosition);
    cancel_->setVisible(false);
    search_->setText(Localizer::string(QStringLiteral("Search")));
    cancel_->setText(Localizer::string(QStringLiteral("Clear")));
    // The text sits 5 points further right and ends 3 points sooner than the standard text area.
    setTextMargins(5, 0, 3, 0);
    connect(search_, &QAction::triggered, this, [this] { Q_EMIT searchRequested(text()); });
    connect(cancel_, &QAction::triggered, this, [this] {
        // clear() fires textChanged first, so the field is empty and the cancel button hidden by
        // the time listeners get the signal.
        clear();
        Q_EMIT searchRequested(QString());
    });
    connect(this, &QLineEdit::textChanged, this, [this](const QString &t) { cancel_->setVisible(!t.isEmpty()); });
    connect(this, &QLineEdit::returnPressed, this, [this] { Q_EMIT searchRequested(text()); });
    theme();
    // The callback captures this, so its registration must not outlive the field.
    themeObserver_ = TextFieldColours::onThemeChange([this] { theme(); });
}

void MGSearchField::theme()
{
    search_->setIcon(twoStateIcon(QStringLiteral("SearchBtn_normal_"), QStringLiteral("SearchBtn_Hover_")));
    cancel_->setIcon(twoStateIcon(QStringLiteral("Slice-picture-27_"), QStringLiteral("Slice-picture-29_")));
    // Each theme change puts the mode back to 1, so one set through setDrawMode lasts only until
    // then.
    drawMode_ = 1;
    setPlaceholderText(Localizer::string(QStringLiteral("Search")));
    const QColor text = ThemeColor::commonTextColor().resolvedThemeColor();
    TextFieldColours::apply(*this, text);
    // Read after apply has run, so that whatever it set in the palette is kept and only the
    // placeholder colour is replaced.
    QPalette pal = palette();
    pal.setColor(QPalette::PlaceholderText, text);
    setPalette(pal);
    update();
}

void MGSearchField::setDrawMode(int mode)
{
    drawMode_ = mode;
    update();
}

void MGSearchField::drawWithSliceName(QPainter &p, const QString &slice, const QRectF &frame) const
{
    if (drawMode_ == 0)
        SliceAssistant::drawImage(p, frame, slice, imageName_);
    else if (drawMode_ == 1)
        SliceAssistant::draw3PartImage(p, frame, slice, imageName_, QPainter::CompositionMode_SourceOver, 1.0, false);
    else
        SliceAssistant::draw9PartImage(p, frame, slice, imageName_, QPainter::CompositionMode_SourceOver, 1.0, false);
}

void MGSearchField::paintEvent(QPaintEvent *event)
{
    {
        // The inner block ends this painter before QLineEdit::paintEvent opens its own, since Qt
        // allows only one active painter on a widget at a time. The background goes first so that
        // the text lies over it.
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        if (!isEnabled())
            p.setOpacity(0.5);
        inner_.drawBackground(p, rect());
    }
    QLineEdit::paintEvent(event);
}
