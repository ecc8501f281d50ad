#include "TSTTokenGrowth.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QStyleOptionFrame>

#include <algorithm>
#include <utility>

namespace {

constexpr int kMargin = 3;
constexpr int kSpacing = 4;
// Narrower than this, the typing place starts a line of its own.
constexpr int kMinTypingWidth = 60;

// What ends a name being typed.
bool isSeparator(QChar c)
{
    return c == u',' || c == u'|' || c == u'\n';
}

// Where an edit changed `before` into `now`: the span of `now` it put in (the rest is as before).
std::pair<qsizetype, qsizetype> changedSpan(const QString &before, const QString &now)
{
    const qsizetype shorter = std::min(before.size(), now.size());
    qsizetype start = 0;
    while (start < shorter && before[start] == now[start])
        ++start;
    qsizetype kept = 0;
    while (kept < shorter - start && before[before.size() - 1 - kept] == now[now.size() - 1 - kept])
        ++kept;
    return {start, now.size() - kept};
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

    // Every change of the typing place other than the field's own (setTyped keeps m_typed in step) is
    // the user's: typed, pasted or set by an assistive tool, which textEdited would not report.
    connect(m_input, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (text == m_typed)
            return;
        splitTyped(std::exchange(m_typed, text), text);
        Q_EMIT tokensEdited();
    });
    // Return, Tab or a click elsewhere: what was typed becomes a token.
    connect(m_input, &QLineEdit::editingFinished, this, [this] { takeTyped(); });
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
        names.insert(typedIndex(), typed);
    return names;
}

void TSTTokenGrowth::setTokens(const QStringList &names)
{
    for (QPushButton *button : std::as_const(m_buttons))
        delete button;
    m_buttons.clear();
    setTyped(QString());
    m_typedIndex = -1;
    for (const QString &name : names)
        addToken(name, m_buttons.size());
    relayout();
}

void TSTTokenGrowth::setFieldName(const QString &name)
{
    setAccessibleName(name);
    m_input->setAccessibleName(name);
}

qsizetype TSTTokenGrowth::typedIndex() const
{
    return m_typedIndex < 0 ? m_buttons.size() : std::min(m_typedIndex, m_buttons.size());
}

bool TSTTokenGrowth::addToken(const QString &name, qsizetype index)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return false;
    auto *button = new QPushButton(trimmed, this);
    button->setAccessibleName(trimmed);
    button->setFocusPolicy(Qt::TabFocus);
    button->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid palette(mid); border-radius: 8px;"
                                         " padding: 1px 8px; background: palette(button); }"));
    connect(button, &QPushButton::clicked, this, [this, button] { editToken(button); });
    button->show();
    m_buttons.insert(index, button);
    return true;
}

void TSTTokenGrowth::addTypedToken(const QString &name)
{
    const qsizetype index = typedIndex();
    if (addToken(name, index) && m_typedIndex >= 0)
        m_typedIndex = index + 1; // the rest of the typing still stands after it
}

void TSTTokenGrowth::setTyped(const QString &text)
{
    m_typed = text;
    m_input->setText(text);
}

void TSTTokenGrowth::splitTyped(const QString &before, const QString &text)
{
    // Only a separator the user just typed or pasted ends a name: one already there belongs to a
    // name taken back from its token ("Davis, Jr.").
    const auto [start, end] = changedSpan(before, text);
    qsizetype from = 0;
    for (qsizetype i = start; i < end; ++i) {
        if (!isSeparator(text[i]))
            continue;
        addTypedToken(text.mid(from, i - from));
        from = i + 1;
    }
    if (from == 0)
        return;
    const QString rest = text.mid(from);
    setTyped(rest.trimmed().isEmpty() ? QString() : rest);
    relayout();
}

void TSTTokenGrowth::takeTyped()
{
    // Separators typed were taken when typed: what is left is one name.
    const QString typed = m_input->text();
    if (!typed.isEmpty()) {
        addTypedToken(typed);
        setTyped(QString());
        relayout();
    }
    m_typedIndex = -1;
}

void TSTTokenGrowth::editToken(QPushButton *button)
{
    const QStringList before = tokens();
    takeTyped();
    const QString name = button->text();
    // Put back where it was once edited, so taking a name back changes neither the names nor their order.
    m_typedIndex = m_buttons.indexOf(button);
    removeToken(button);
    setTyped(name);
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
    m_growth.adjust(*this, placeItems(width(), true));
    update();
}

void TSTTokenGrowth::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int height = placeItems(width(), true);
    if (event->oldSize().width() != width())
        m_growth.adjust(*this, height);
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
