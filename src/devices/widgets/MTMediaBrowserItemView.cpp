/*
 * Builds a clip cell on top of the base cell: a titled check box along the bottom and a play
 * button over the picture while the pointer is inside. Clicks on either go to the cell delegate
 * together with the cell itself, which the receiver uses to find the row. A cell is reused for
 * other clips, so reset must bring back each part this class adds.
 */
#include "MTMediaBrowserItemView.h"

#include "Localizer.h"
#include "MGCheckButton.h"
#include "MGHoverButton.h"
#include "MTMediaBrowserViewCellDelegate.h"
#include "MTTransportButton.h"

#include <QLabel>

MTMediaBrowserItemView::MTMediaBrowserItemView(int style, const QString &reuseIdentifier, QWidget *parent)
    : MTMediaBrowserViewCell(style, reuseIdentifier, parent)
{
    // The check box carries the title, so the base cell's label is not needed.
    textLabel()->hide();
    checkbox_ = new MGCheckButton(this);
    checkbox_->setCheckBoxStyle(0);
    checkbox_->setTextColor(QColor(Qt::white));
    QFont font = checkbox_->font();
    font.setPointSize(12);
    checkbox_->setFont(font);
    checkbox_->setState(1);
    // Listens to clicked, which setState from setChecked is not meant to raise, so filling a cell
    // does not look like a user's choice.
    connect(checkbox_, &QAbstractButton::clicked, this, [this] { checkBoxStateChanged(); });

    playButton_ = new MTTransportButton(MTTransportButton::Symbol::Play, this);
    playButton_->setAccessibleName(Localizer::string(QStringLiteral("Play")));
    playButton_->setBgColor(QColor(0, 0, 0, 140));
    playButton_->hide();
    connect(playButton_, &QAbstractButton::clicked, this, [this] { playButtonClicked(); });
    layoutParts();
}

MTMediaBrowserItemView::MTMediaBrowserItemView(QWidget *parent)
    : MTMediaBrowserItemView(0, QStringLiteral("com.corvanta.MTMediaBrowserViewCell"), parent)
{
}

void MTMediaBrowserItemView::setChecked(bool checked)
{
    checkbox_->setState(checked ? 1 : 0);
}

void MTMediaBrowserItemView::setTitle(const QString &title)
{
    checkbox_->setText(title);
    // The play button is named after its clip, so that a screen reader tells the cells apart.
    playButton_->setAccessibleName(title.isEmpty()
                                       ? Localizer::string(QStringLiteral("Play"))
                                       : Localizer::string(QStringLiteral("Play")) + QLatin1Char(' ') + title);
}

// Returns a reused cell to its constructed look: no title, ticked, play button hidden. Set the new
// clip's values after this call, or they are lost.
void MTMediaBrowserItemView::reset()
{
    MTMediaBrowserViewCell::reset();
    setTitle(QString());
    checkbox_->setState(1);
    playButton_->hide();
}

void MTMediaBrowserItemView::layoutParts()
{
    MTMediaBrowserViewCell::layoutParts();
    // The base class may lay out before the constructor has made the parts.
    if (!checkbox_)
        return;
    const QRect picture = imageRect();
    // Centres the 52 x 55 button on the picture: for a 110 x 80 picture at (0, 0) the centre is
    // (54, 39) and the button goes to (28, 12).
    playButton_->setGeometry(picture.center().x() - 26, picture.center().y() - 27, 52, 55);
    checkbox_->setGeometry(0, height() - 19, width(), 19);
}

void MTMediaBrowserItemView::enterEvent(QEnterEvent *event)
{
    MTMediaBrowserViewCell::enterEvent(event);
    playButton_->show();
    playButton_->raise();
}

// Moving onto the play button is no leave, since it is a child of the cell, so it stays clickable.
void MTMediaBrowserItemView::leaveEvent(QEvent *event)
{
    MTMediaBrowserViewCell::leaveEvent(event);
    playButton_->hide();
}

void MTMediaBrowserItemView::checkBoxStateChanged()
{
    if (MTMediaBrowserViewCellDelegate *d = cellDelegate())
        d->didChangedCheckboxState(*this, checkbox_->state());
}

void MTMediaBrowserItemView::playButtonClicked()
{
    // Hidden before the report, so nothing here touches the cell after the delegate has run; the
    // next enterEvent shows it again.
    playButton_->hide();
    if (MTMediaBrowserViewCellDelegate *d = cellDelegate())
        d->didClickedPlayButton(*this);
}
