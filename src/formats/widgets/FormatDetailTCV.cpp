/*
 * Lays out one format row and keeps its look in step with two flags, selected and hovered. The
 * constructor makes the labels and the two small buttons once; later calls change the delete
 * button's visibility, the label colours and the background. Clicks on the labels fall through to
 * the row, while the small buttons take their own and pass them on as signals. Labels and buttons
 * are child widgets, so they lie above the background the row paints.
 */
#include "FormatDetailTCV.h"

#include "HoverTableRowView.h"
#include "Localizer.h"
#include "ThemeColor.h"
#include "UIManager.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>

namespace {

// The hover image is stored as Active, the mode Qt's common style asks for when the pointer is
// over an auto-raise tool button, so rowButton has to keep auto-raise on.
QIcon sliceIcon(const QString &normal, const QString &hover, const QString &pressed)
{
    QIcon icon;
    icon.addPixmap(QPixmap::fromImage(UIManager::sliceNamedInMain(normal)), QIcon::Normal, QIcon::Off);
    icon.addPixmap(QPixmap::fromImage(UIManager::sliceNamedInMain(hover)), QIcon::Active, QIcon::Off);
    icon.addPixmap(QPixmap::fromImage(UIManager::sliceNamedInMain(pressed)), QIcon::Selected, QIcon::Off);
    return icon;
}

QToolButton *rowButton(const QString &toolTip, const QIcon &icon, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setToolTip(toolTip);
    button->setAccessibleName(toolTip);
    button->setIcon(icon);
    button->setIconSize(QSize(16, 16));
    button->setAutoRaise(true);
    // A click on the button leaves the keyboard focus where it was, so arrow keys keep working in
    // a list that has it.
    button->setFocusPolicy(Qt::NoFocus);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

FormatDetailTCV::FormatDetailTCV(const FormatItemFormatSelector::CellContent &content, bool recentlyRow,
                                 QWidget *parent)
    : QAbstractButton(parent)
    , m_iconName(content.icon)
{
    setText(content.title);
    setToolTip(content.title);
    setAccessibleName(content.title);
    setAccessibleDescription(QStringLiteral("%1 %2").arg(content.size, content.encoders));
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);

    m_icon = new QLabel(this);
    m_icon->setFixedSize(28, 28);
    m_icon->setAlignment(Qt::AlignCenter);
    m_title = new QLabel(content.title, this);
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    m_size = new QLabel(content.size, this);
    m_encoders = new QLabel(content.encoders, this);
    // In other lists m_category stays null, which is why the label loops test for it and
    // lblCategory() can return null.
    if (recentlyRow)
        m_category = new QLabel(content.subCategory, this);
    for (QLabel *label : {m_title, m_size, m_encoders, m_category}) {
        if (label)
            label->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    m_icon->setAttribute(Qt::WA_TransparentForMouseEvents);

    m_modify = rowButton(Localizer::string(QStringLiteral("Settings")),
                         sliceIcon(QStringLiteral("Slice-picture-459_"), QStringLiteral("Slice-picture-461_"),
                                   QStringLiteral("Slice-picture-463_")),
                         this);
    m_delete = rowButton(Localizer::string(QStringLiteral("Delete")),
                         sliceIcon(QStringLiteral("Slice-Delete-Normal"), QStringLiteral("Slice-Delete-Hover"),
                                   QStringLiteral("Slice-Delete-Pressed")),
                         this);
    // Matches the initial m_hideDelete; setShouldHideDeleteBtn(false) brings the button out.
    m_delete->hide();
    connect(m_modify, &QToolButton::clicked, this, &FormatDetailTCV::modifyClicked);
    connect(m_delete, &QToolButton::clicked, this, &FormatDetailTCV::deleteClicked);

    auto *text = new QGridLayout;
    text->setContentsMargins(0, 0, 0, 0);
    text->setHorizontalSpacing(12);
    text->setVerticalSpacing(2);
    text->addWidget(m_title, 0, 0);
    text->addWidget(m_encoders, 1, 0);
    text->addWidget(m_size, 0, 1, Qt::AlignRight);
    if (m_category)
        text->addWidget(m_category, 1, 1, Qt::AlignRight);
    // Spare width goes to the title column, which pushes the size and category to the right, next
    // to the buttons.
    text->setColumnStretch(0, 1);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(10, 4, 8, 4);
    row->setSpacing(8);
    row->addWidget(m_icon);
    row->addLayout(text, 1);
    row->addWidget(m_modify);
    row->addWidget(m_delete);
    // Called directly, because setSelected(false) would return at once on a new row and leave it
    // without colours or icon.
    applyLook();
}

void FormatDetailTCV::setShouldHideDeleteBtn(bool hide)
{
    m_hideDelete = hide;
    // Shown for every custom format (not only under the pointer) so that keyboard and assistive
    // technology users reach it too; it lights up while the pointer is in the row.
    m_delete->setVisible(!hide);
}

void FormatDetailTCV::setSelected(bool selected)
{
    // The list calls this on all its rows at each selection change, so rows that keep their state
    // leave here without fetching the icon again or repainting.
    if (m_selected == selected)
        return;
    m_selected = selected;
    applyLook();
    update();
}

void FormatDetailTCV::applyLook()
{
    const QColor text = m_selected ? ThemeColor::colorWithSelector(QStringLiteral("controlTextHighlightColor"))
                                   : ThemeColor::colorWithSelector(QStringLiteral("color_B1B1B1"));
    for (QLabel *label : {m_title, m_size, m_encoders, m_category}) {
        if (!label)
            continue;
        // Works on a copy of the label's own palette, so its other colours stay as they are.
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, text);
        label->setPalette(palette);
    }
    // The sheet's "-Alt" icons are drawn in the selection colour itself and would vanish on a
    // selected row: the row keeps its icon and shows the selection by its background and text.
    m_icon->setPixmap(QPixmap::fromImage(UIManager::sliceNamed(m_iconName, QStringLiteral("FormatIcons"))));
}

// QAbstractButton leaves painting to its subclasses. The drawing helper is made afresh for each
// paint, so the row's own flags are what carries the state from one paint to the next.
void FormatDetailTCV::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    HoverTableRowView look;
    look.setDrawSeperator(true);
    look.setMouseInside(m_hovered);
    look.paint(painter, QRectF(rect()), m_selected, false);
}

void FormatDetailTCV::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

// Moving on to one of the small buttons does not count as leaving, since they are children of the
// row, so the row stays lit until the pointer goes outside it.
void FormatDetailTCV::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}
