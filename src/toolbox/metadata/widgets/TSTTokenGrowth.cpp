#include "TSTTokenGrowth.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QStyleOptionFrame>

namespace {

constexpr int kMargin = 3;
constexpr int kSpacing = 4;
// Narrower than this, the typing place starts a line of its own.
constexpr int kMinTypingWidth = 60;

const QRegularExpression &separators()
{
    static const QRegularExpression pattern(QStringLiteral("[,|\\n]"));
    return pattern;
}

} // namespace

TSTTokenGrowth::TSTTokenGrowth(QWidget *parent)
    : QWidget(parent)
    , m_input(new QLineEdit(this))
{
    m_input->setFrame(false);
    m_input->installEventFilter(this);
    setFocusProxy(m_input);
    setAttribute(Qt::WA_Hover);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    m_growth.setOriginalHeight(m_input->sizeHint().height() + 2 * kMargin);

    connect(m_input, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (text.contains(separators()))
            takeTokens(false);
        Q_EMIT tokensEdited();
    });
    // Return, Tab or a click elsewhere: what was typed becomes a token.
    connect(m_input, &QLineEdit::editingFinished, this, [this] { takeTokens(true); });
}

TSTTokenGrowth::~TSTTokenGrowth()
{
    // The typing place loses the focus while the base class takes the children down: what it
    // reports then must not reach this part of the object, already gone.
    m_input->removeEventFilter(this);
    disconnect(m_input, nullptr, this, nullptr);
}

QStringList TSTTokenGrowth::tokens() const
{
    QStringList names;
    for (const QPushButton *button : m_buttons)
        names << button->text();
    if (const QString typed = m_input->text().trimmed(); !typed.isEmpty())
        names << typed;
    return names;
}

void TSTTokenGrowth::setTokens(const QStringList &names)
{
    for (QPushButton *button : std::as_const(m_buttons))
        delete button;
    m_buttons.clear();
    m_input->clear();
    for (const QString &name : names)
        addToken(name);
    relayout();
}

void TSTTokenGrowth::setFieldName(const QString &name)
{
    setAccessibleName(name);
    m_input->setAccessibleName(name);
}

void TSTTokenGrowth::addToken(const QString &name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return;
    auto *button = new QPushButton(trimmed, this);
    button->setAccessibleName(trimmed);
    button->setFocusPolicy(Qt::TabFocus);
    button->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid palette(mid); border-radius: 8px;"
                                         " padding: 1px 8px; background: palette(button); }"));
    connect(button, &QPushButton::clicked, this, [this, button] { editToken(button); });
    button->show();
    m_buttons << button;
}

void TSTTokenGrowth::takeTokens(bool all)
{
    QStringList parts = m_input->text().split(separators());
    const QString rest = all ? QString() : parts.takeLast();
    if (parts.isEmpty() && rest == m_input->text())
        return;
    for (const QString &part : std::as_const(parts))
        addToken(part);
    m_input->setText(rest.trimmed().isEmpty() ? QString() : rest);
    relayout();
}

void TSTTokenGrowth::editToken(QPushButton *button)
{
    const QStringList before = tokens();
    takeTokens(true);
    const QString name = button->text();
    removeToken(button);
    m_input->setText(name);
    m_input->setFocus(Qt::OtherFocusReason);
    m_input->selectAll();
    if (tokens() != before)
        Q_EMIT tokensEdited();
}

void TSTTokenGrowth::removeToken(QPushButton *button)
{
    m_buttons.removeOne(button);
    // The button may be the sender of the click being handled.
    button->hide();
    button->deleteLater();
    relayout();
}

bool TSTTokenGrowth::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_input && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        update(); // the frame shows where the focus is
    if (watched == m_input && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Backspace && m_input->text().isEmpty() && !m_buttons.isEmpty()) {
            removeToken(m_buttons.last());
            Q_EMIT tokensEdited();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

int TSTTokenGrowth::placeItems(int width, bool move) const
{
    const int right = std::max(width - kMargin, kMargin + 1);
    int lineHeight = m_input->sizeHint().height();
    for (const QPushButton *button : m_buttons)
        lineHeight = std::max(lineHeight, button->sizeHint().height());
    int x = kMargin;
    int y = kMargin;
    for (QPushButton *button : m_buttons) {
        const int w = std::min(button->sizeHint().width(), right - kMargin);
        if (x > kMargin && x + w > right) {
            x = kMargin;
            y += lineHeight + kSpacing;
        }
        if (move)
            button->setGeometry(x, y + (lineHeight - button->sizeHint().height()) / 2, w, button->sizeHint().height());
        x += w + kSpacing;
    }
    if (x > kMargin && right - x < kMinTypingWidth) {
        x = kMargin;
        y += lineHeight + kSpacing;
    }
    if (move)
        m_input->setGeometry(x, y, std::max(right - x, 1), lineHeight);
    return y + lineHeight + kMargin;
}

int TSTTokenGrowth::heightForWidth(int width) const
{
    return m_growth.heightFor(placeItems(width, false));
}

QSize TSTTokenGrowth::sizeHint() const
{
    constexpr int kWidth = 200;
    return {kWidth, heightForWidth(width() > 0 ? width() : kWidth)};
}

QSize TSTTokenGrowth::minimumSizeHint() const
{
    return {kMinTypingWidth + 2 * kMargin, m_growth.originalHeight()};
}

void TSTTokenGrowth::relayout()
{
    placeItems(width(), true);
    m_growth.adjust(*this, placeItems(width(), false));
    update();
}

void TSTTokenGrowth::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeItems(width(), true);
    if (event->oldSize().width() != width())
        m_growth.adjust(*this, placeItems(width(), false));
}

void TSTTokenGrowth::paintEvent(QPaintEvent *)
{
    // Drawn as one text field around the tokens and the typing place.
    QPainter painter(this);
    QStyleOptionFrame frame;
    frame.initFrom(this);
    frame.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, this);
    frame.midLineWidth = 0;
    frame.state |= QStyle::State_Sunken;
    if (m_input->hasFocus())
        frame.state |= QStyle::State_HasFocus;
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &frame, &painter, this);
}
