/*
 * Lays out a small window-modal dialog with a progress bar and a Cancel button, and switches its
 * text line between two forms. One form is a single start text; the other is a count text with a
 * file name beside it, in the same place, so showing one hides the other. Bar mode and text are
 * set independently by the caller. Pressing Cancel or dismissing the dialog only emits
 * cancelRequested; closing it is left to the owner.
 */
#include "MediaLoaderSheet.h"

#include "Localizer.h"
#include "MGHoverButton.h"
#include "MGProgressIndicator.h"
#include "ThemeColor.h"

#include <QLabel>
#include <QPalette>

namespace {

constexpr int kWidth = 420;
constexpr int kHeight = 150;

QLabel *makeLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    const QColor color = ThemeColor::commonTextColor().resolvedThemeColor();
    // HexArgb keeps the colour's alpha, which the plain #RRGGBB form would lose. The colour is
    // resolved once, when the label is made.
    label->setStyleSheet(QStringLiteral("color: %1;").arg(color.name(QColor::HexArgb)));
    // File names are shown here; with automatic format detection, a name containing something like
    // <b> could be rendered as rich text.
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

MediaLoaderSheet::MediaLoaderSheet(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("MediaLoaderSheet"));
    setWindowModality(Qt::WindowModal);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, ThemeColor::tableViewcommon_Color().resolvedThemeColor());
    setPalette(palette);
    setAutoFillBackground(true);

    m_start = makeLabel(this);
    m_import = makeLabel(this);
    m_media = makeLabel(this);
    m_media->setTextInteractionFlags(Qt::NoTextInteraction);
    m_progress = new MGProgressIndicator(this);
    m_cancel = new MGHoverButton(this);
    m_cancel->setTitle(Localizer::string(QStringLiteral("Cancel")));
    m_cancel->setAccessibleName(Localizer::string(QStringLiteral("Cancel")));
    m_cancel->setButtonDisplayType(3);
    connect(m_cancel, &QAbstractButton::clicked, this, &MediaLoaderSheet::cancelRequested);

    setFixedSize(kWidth, kHeight);
    m_start->setGeometry(20, 20, kWidth - 40, 22);
    // Shares its origin with the start text. The count takes x 20 to 150 and the file name the
    // next 420 - 170 = 250, ending at the same right margin of 20.
    m_import->setGeometry(20, 20, 130, 22);
    m_media->setGeometry(150, 20, kWidth - 170, 22);
    m_progress->setGeometry(20, 56, kWidth - 40, 16);
    m_cancel->setGeometry(kWidth - 20 - 90, kHeight - 20 - 32, 90, 32);
    showStartText(Localizer::string(QStringLiteral("Loading file...")));
}

MediaLoaderSheet::~MediaLoaderSheet()
{
    // The bar is a child widget and still exists here; it is deleted later, in QWidget's
    // destructor.
    m_progress->stopAnimation();
}

void MediaLoaderSheet::showStartText(const QString &text)
{
    // The window and its bar are named by what the sheet is doing: loading, analysing or repairing.
    setWindowTitle(text);
    m_progress->setAccessibleName(text);
    m_start->setText(text);
    m_start->show();
    m_import->hide();
    m_media->hide();
}

void MediaLoaderSheet::showFileProgress(const QString &importText, const QString &mediaText)
{
    m_start->hide();
    m_import->setText(importText);
    // Cutting the middle keeps the start of the name and its extension readable within the 250
    // pixels; the tooltip carries the whole name.
    m_media->setText(fontMetrics().elidedText(mediaText, Qt::ElideMiddle, m_media->width()));
    m_media->setToolTip(mediaText);
    m_import->show();
    m_media->show();
}

void MediaLoaderSheet::setBusy(bool busy)
{
    m_progress->setIndeterminate(busy);
    if (busy) {
        m_progress->startAnimation();
    } else {
        m_progress->stopAnimation();
        // Leaving busy mode also puts the bar back to 0, so a value has to be set after
        // setBusy(false), not before it.
        m_progress->setDoubleValue(0);
    }
    m_cancel->setEnabled(true);
}

void MediaLoaderSheet::setProgressValue(double percent)
{
    m_progress->setDoubleValue(percent);
}

void MediaLoaderSheet::reject()
{
    // The sheet closes when the import says so; Escape only asks for the stop.
    Q_EMIT cancelRequested();
}
