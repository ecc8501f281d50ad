#include "BXEditTitle.h"

#include "BXEditTitleDelegate.h"
#include "Localizer.h"
#include "ThemeColor.h"
#include "TitleFormatter.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

BXEditTitle::BXEditTitle(QWidget *parent)
    : QLineEdit(parent)
    , formatter_(new TitleFormatter(this))
{
    setValidator(formatter_);
    // The formatter compares an edit with the text as it stood before it.
    connect(this, &QLineEdit::textChanged, this, [this](const QString &text) { formatter_->setPreviousString(text); });
    setAccessibleName(Localizer::string(QStringLiteral("Output title")));
    setIsEditable(false);
}

BXEditTitle::~BXEditTitle() = default;

void BXEditTitle::setStringValue(const QString &text)
{
    formatter_->setPreviousString(text);
    setText(text);
    setCursorPosition(0);
}

void BXEditTitle::setIsEditable(bool editable)
{
    setReadOnly(!editable);
    setFrame(editable);
    QPalette pal = palette();
    if (editable) {
        pal.setColor(QPalette::Base, Qt::white);
        pal.setColor(QPalette::Text, Qt::black);
        setAutoFillBackground(true);
        setFocusPolicy(Qt::StrongFocus);
        setContextMenuPolicy(Qt::DefaultContextMenu);
    } else {
        pal.setColor(QPalette::Base, Qt::transparent);
        pal.setColor(QPalette::Text, ThemeColor::commonTextColor().resolvedThemeColor());
        setAutoFillBackground(false);
        setFocusPolicy(Qt::NoFocus);
        deselect();
        // A title that is not being typed is part of its row: a right click on it opens the row's menu,
        // not the field's copy-and-paste menu.
        setContextMenuPolicy(Qt::NoContextMenu);
    }
    setPalette(pal);
    if (editable) {
        setFocus(Qt::OtherFocusReason);
        selectAll();
    }
    update();
}

void BXEditTitle::mousePressEvent(QMouseEvent *event)
{
    // Only a click renames: a right click is the row's, for its menu.
    if (delegate_ && isReadOnly() && event->button() == Qt::LeftButton)
        setIsEditable(delegate_->bxEditTitleShouldBeginEdit(*this));
    QLineEdit::mousePressEvent(event);
}

void BXEditTitle::keyPressEvent(QKeyEvent *event)
{
    if (!isReadOnly() && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        endEditing();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void BXEditTitle::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    // A menu opening over the field does not end the edit.
    if (event->reason() != Qt::PopupFocusReason)
        endEditing();
}

void BXEditTitle::endEditing()
{
    // Ending an edit turns the field read-only, which moves the focus: one end per edit.
    if (isReadOnly() || ending_)
        return;
    ending_ = true;
    Q_EMIT editingEnded(text());
    if (!isReadOnly())
        setIsEditable(false);
    ending_ = false;
}

void BXEditTitle::paintEvent(QPaintEvent *event)
{
    if (!isReadOnly()) {
        QLineEdit::paintEvent(event);
        return;
    }
    // As a label the title is cut in the middle, so both its start and its end stay readable.
    QPainter painter(this);
    painter.setPen(ThemeColor::commonTextColor().resolvedThemeColor());
    painter.setFont(font());
    const QRect area = rect().adjusted(2, 0, -2, 0);
    painter.drawText(area, Qt::AlignVCenter | Qt::AlignLeft,
                     fontMetrics().elidedText(text(), Qt::ElideMiddle, area.width()));
}
