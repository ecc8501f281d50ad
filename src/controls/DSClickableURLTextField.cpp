/*
 * Opens a link only when press and release land on the same address, and offers to copy one from a
 * context menu. The press stores the address under the pointer; the release compares it, asks the
 * delegate first and falls back to LinkOpener.
 */
#include "DSClickableURLTextField.h"

#include "LinkOpener.h"
#include "Localizer.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>

DSClickableURLTextField::DSClickableURLTextField(QWidget *parent)
    : HyperlinkTextField(parent)
{
}

void DSClickableURLTextField::copyURL(const QUrl &url)
{
    auto mime = std::make_unique<QMimeData>();
    mime->setUrls({url});
    mime->setText(url.toString());
    // The clipboard takes ownership of the data, hence the release().
    QApplication::clipboard()->setMimeData(mime.release());
}

void DSClickableURLTextField::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    if (event->button() == Qt::LeftButton)
        clicked_ = urlAt(event->position());
}

void DSClickableURLTextField::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    const QUrl url = urlAt(event->position());
    const QUrl pressed = clicked_;
    // Cleared before the delegate runs, so no old press is left for a later release.
    clicked_ = QUrl();
    // The empty test matters: pressing and releasing on plain text gives two equal, empty
    // addresses.
    if (url.isEmpty() || url != pressed)
        return;
    if (delegate_ && delegate_->textFieldOpenURL(this, url))
        return;
    LinkOpener::open(url);
}

void DSClickableURLTextField::contextMenuEvent(QContextMenuEvent *event)
{
    const QUrl url = urlAt(event->pos());
    if (!canCopyURLs_ || url.isEmpty()) {
        // Ignoring the event lets the parent widget handle it.
        event->ignore();
        return;
    }
    event->accept();
    // Opened without waiting; the menu deletes itself once closed.
    auto *menu = new QMenu(Localizer::string(QStringLiteral("Copy URL")), this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction *copy = menu->addAction(Localizer::string(QStringLiteral("Copy URL")));
    copy->setData(url);
    connect(copy, &QAction::triggered, this, [url] { copyURL(url); });
    menu_ = menu;
    menu->popup(event->globalPos());
}
