/*
 * Asks a modal question in a fixed-size window and turns every way of closing it into one result
 * code. A new message or a change in the visibility of "Apply to all" goes through relayout(),
 * which measures the text and places all the children by hand, as there is no Qt layout. The
 * button clicks and reject() meet in answer(), which ends the exec() begun by showCustomDialog().
 */
#include "ReplaceConfirmWndCtl.h"

#include "DialogLook.h"
#include "Localizer.h"
#include "MGCheckButton.h"
#include "MGHoverButton.h"
#include "TextFieldColours.h"
#include "ThemeColor.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace {

// The layout as designed for a two-line message with "Apply to all" shown.
const ReplaceConfirm::Geometry kDesigned {QSizeF(480, 190), QRectF(20, 20, 440, 36), QPointF(20, 64)};
constexpr int kTipHeight = 30;
constexpr int kButtonHeight = 32;
constexpr int kMargin = 20;

} // namespace

// CustomizeWindowHint drops the default frame hints, so the title bar and the close box have to be
// asked for by name.
ReplaceConfirmWndCtl::ReplaceConfirmWndCtl(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(Localizer::string(QStringLiteral("Vantiqa")));
    m_message = new QLabel(this);
    m_message->setWordWrap(true);
    m_message->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont bold = font();
    bold.setBold(true);
    bold.setPixelSize(13);
    m_message->setFont(bold);

    m_renameTip = new QLabel(this);
    m_renameTip->setWordWrap(true);
    m_renameTip->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont small = font();
    small.setPixelSize(11);
    m_renameTip->setFont(small);
    m_renameTip->setText(Localizer::string(
        QStringLiteral("Go to Preference and set to append a serial number to filename if it is already in use.")));

    m_applyToAll = new MGCheckButton(Localizer::string(QStringLiteral("Apply to all")), this);
    m_applyToAll->setTextColor(ThemeColor::commonTextColor());

    m_stop = new MGHoverButton(this);
    m_replace = new MGHoverButton(this);
    m_dontReplace = new MGHoverButton(this);
    m_stop->setTitle(Localizer::string(QStringLiteral("Stop")));
    m_replace->setTitle(Localizer::string(QStringLiteral("Replace")));
    m_dontReplace->setTitle(Localizer::string(QStringLiteral("Don't Replace")));
    m_stop->setButtonDisplayType(2);
    m_replace->setButtonDisplayType(3);
    m_dontReplace->setButtonDisplayType(2);
    connect(m_stop, &QAbstractButton::clicked, this, &ReplaceConfirmWndCtl::clickCancel);
    connect(m_replace, &QAbstractButton::clicked, this, &ReplaceConfirmWndCtl::clickYes);
    connect(m_dontReplace, &QAbstractButton::clicked, this, &ReplaceConfirmWndCtl::clickNo);

    applyTheme();
    m_themeObserver = TextFieldColours::onThemeChange([this] { applyTheme(); });
    // Comes last because relayout() places every child made above. It also gives the window its
    // first size, before a real message is set.
    setMessage(QString());
}

void ReplaceConfirmWndCtl::applyTheme()
{
    DialogLook::setBackground(*this, ThemeColor::windowBackgroundColor());
    m_message->setStyleSheet(DialogLook::textColorCss(ThemeColor::commonTextColor()));
    m_renameTip->setStyleSheet(DialogLook::textColorCss(ThemeColor::commonTextColor()));
}

void ReplaceConfirmWndCtl::setMessage(const QString &message)
{
    m_message->setText(message);
    relayout();
}

void ReplaceConfirmWndCtl::setApplyToAllState(bool ticked)
{
    m_applyToAll->setChecked(ticked);
}

void ReplaceConfirmWndCtl::hideApplyToAllButton(bool hidden)
{
    m_applyToAllHidden = hidden;
    m_applyToAll->setHidden(hidden);
    m_dontReplace->setHidden(!ReplaceConfirm::offers(ReplaceConfirm::Button::DontReplace, !hidden));
    relayout();
}

void ReplaceConfirmWndCtl::relayout()
{
    const QFontMetrics fm(m_message->font());
    // The height of 100000 is only a bound that text should not reach: the width alone, 440,
    // decides where lines wrap, and the measured height drives the layout.
    const QRect measured = fm.boundingRect(QRect(0, 0, int(kDesigned.message.width()), 100000),
                                           Qt::TextWordWrap | Qt::AlignLeft, m_message->text());
    const ReplaceConfirm::Geometry g = ReplaceConfirm::layout(kDesigned, measured.height(), m_applyToAllHidden);
    // Rounded up, so that a fractional size does not cut off the last pixel row or column.
    const int w = int(std::ceil(g.window.width())), h = int(std::ceil(g.window.height()));
    setFixedSize(w, h);
    m_message->setGeometry(g.message.toAlignedRect());
    m_renameTip->setGeometry(QRect(g.renameTip.toPoint(), QSize(int(kDesigned.message.width()), kTipHeight)));
    // The buttons and the "Apply to all" row keep their distance from the bottom edge.
    const int buttonsY = h - kMargin - kButtonHeight;
    // In a window 190 high the buttons start at 190 - 20 - 32 = 138 and this row at 138 - 8 - 22 =
    // 108.
    m_applyToAll->setGeometry(kMargin, buttonsY - 8 - 22, std::max(160, m_applyToAll->sizeHint().width()), 22);
    auto fit = [&](MGHoverButton *b, int right) {
        const int width = std::max(90, b->sizeHint().width());
        b->setGeometry(right - width, buttonsY, width, kButtonHeight);
    };
    // Replace goes first because Don't Replace is placed from its left edge. In a window 480 wide
    // a 90-wide Replace spans 370 to 460, and Don't Replace ends at 362.
    fit(m_replace, w - kMargin);
    fit(m_dontReplace, m_replace->x() - 8);
    // fit() takes a right edge, so the button's own width is added to the margin here to put its
    // left edge at 20.
    fit(m_stop, kMargin + std::max(90, m_stop->sizeHint().width()));
}

void ReplaceConfirmWndCtl::showCustomDialog(QWidget *parentWindow)
{
    QRect host = parentWindow ? parentWindow->window()->frameGeometry() : QRect();
    // No parent, or one with an empty frame, falls back to the primary screen, and without a
    // screen to a 1280 by 800 area, where a 480 by 190 dialog lands at (400, 305).
    if (host.isEmpty()) {
        const QScreen *screen = QGuiApplication::primaryScreen();
        host = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 800);
    }
    move(host.x() + (host.width() - width()) / 2, host.y() + (host.height() - height()) / 2);
    m_replace->setFocus();
    exec();
}

void ReplaceConfirmWndCtl::answer(ReplaceConfirm::Button button)
{
    // A hidden box keeps its tick, so the flag is tested too: a tick from an earlier question must
    // not widen the answer to a single item.
    const bool applyToAll = !m_applyToAllHidden && m_applyToAll->isChecked();
    hide();
    done(ReplaceConfirm::resultFor(button, applyToAll));
}

void ReplaceConfirmWndCtl::clickYes()
{
    answer(ReplaceConfirm::Button::Replace);
}

void ReplaceConfirmWndCtl::clickNo()
{
    answer(ReplaceConfirm::Button::DontReplace);
}

void ReplaceConfirmWndCtl::clickCancel()
{
    answer(ReplaceConfirm::Button::Stop);
}

void ReplaceConfirmWndCtl::reject()
{
    // QDialog sends Escape and the close box here. Ending through answer() gives them the code for
    // Stop instead of the plain Rejected, and done() does not call reject(), so this cannot
    // recurse.
    clickCancel();
}

void ReplaceConfirmWndCtl::keyPressEvent(QKeyEvent *event)
{
    // Keys not handled as Return go to QDialog, which is what turns Escape into reject().
    if (!DialogLook::pressDefaultOnReturn(*event, *m_replace))
        QDialog::keyPressEvent(event);
}
