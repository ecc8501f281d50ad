/*
 * Asks for a page address in a modal dialog and lets it close as accepted only when
 * DownloadURLText approves the text. The button and the Return key in the field both lead to
 * clickDownload, which either accepts or reveals the hidden tip. The text stays in the field, so
 * getURL can be read after showModal returns.
 */
#include "PasteURLWndCtrl.h"

#include "ColorRef.h"
#include "DownloadURLText.h"
#include "Localizer.h"
#include "MGHoverButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>

PasteURLWndCtrl::PasteURLWndCtrl(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(Localizer::string(QStringLiteral("Paste URL")));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);
    auto *column = new QVBoxLayout(this);
    m_lblCopyURL = new QLabel(Localizer::string(QStringLiteral("Copy and paste URL:")), this);
    QPalette palette = m_lblCopyURL->palette();
    palette.setColor(QPalette::WindowText, ColorRef::theme(QStringLiteral("commonTextColor")).resolve());
    m_lblCopyURL->setPalette(palette);
    column->addWidget(m_lblCopyURL);
    m_txtURL = new QLineEdit(this);
    m_txtURL->setAccessibleName(m_lblCopyURL->text());
    m_txtURL->setMinimumWidth(420);
    column->addWidget(m_txtURL);
    m_txtTip = new QLabel(Localizer::string(QStringLiteral("Invalid URL, you need to copy the URL like:"))
                              + QStringLiteral("https://www.example.com/watch?v=abc123"),
                          this);
    m_txtTip->setWordWrap(true);
    QPalette tip = m_txtTip->palette();
    tip.setColor(QPalette::WindowText, ColorRef::theme(QStringLiteral("orangeTextColor")).resolve());
    m_txtTip->setPalette(tip);
    m_txtTip->hide();
    column->addWidget(m_txtTip);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    m_btnDownload = new MGHoverButton(this);
    m_btnDownload->setTitle(Localizer::string(QStringLiteral("Download")));
    m_btnDownload->setAccessibleName(m_btnDownload->title());
    m_btnDownload->setMinimumSize(100, 28);
    row->addWidget(m_btnDownload);
    column->addLayout(row);
    connect(m_btnDownload, &MGHoverButton::clicked, this, &PasteURLWndCtrl::clickDownload);
    connect(m_txtURL, &QLineEdit::returnPressed, this, &PasteURLWndCtrl::clickDownload);
}

// Selecting the whole text lets a new paste replace what an earlier run left in the field.
int PasteURLWndCtrl::showModal()
{
    m_txtURL->setFocus();
    m_txtURL->selectAll();
    return exec() == QDialog::Accepted ? 1 : 0;
}

QString PasteURLWndCtrl::getURL() const
{
    return m_txtURL->text();
}

// isVisibleTo asks whether the tip would show if this dialog were shown, so the answer also holds
// while the dialog itself is hidden.
bool PasteURLWndCtrl::isTipShown() const
{
    return m_txtTip->isVisibleTo(const_cast<PasteURLWndCtrl *>(this));
}

void PasteURLWndCtrl::clickDownload()
{
    if (!DownloadURLText::isAcceptedPasteText(m_txtURL->text())) {
        // Once shown, the tip is not hidden again, so the window is enlarged for it only the first
        // time.
        if (!m_txtTip->isVisibleTo(this)) {
            m_txtTip->show();
            // The tip wraps to the window's width: the window grows by the height of all its lines,
            // which a window already on screen does not do by itself.
            layout()->activate();
            // The larger height wins: if the layout needs 150, a window 120 high grows to 150 and
            // one 200 high keeps its size.
            resize(width(), std::max(height(), layout()->totalHeightForWidth(width())));
        }
        return;
    }
    accept();
}
