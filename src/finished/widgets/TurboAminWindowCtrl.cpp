/*
 * Runs a modal window that plays a short picture sequence and asks whether to turn a speed-up on.
 * The caller picks the look with setAminType() or setDisplayForDownload(), then calls
 * showTurboWindow(), which starts the timer, centres the window and blocks in exec(). The timer's
 * ticks arrive inside that event loop, each putting a frame in the label. Accepting gives 1, and
 * closing or rejecting gives 0.
 */
#include "TurboAminWindowCtrl.h"

#include "ColorRef.h"
#include "CommonFunUI.h"
#include "IM_Logger.h"
#include "Localizer.h"
#include "MGHoverButton.h"
#include "PlatformFunctions.h"
#include "UIManager.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// Decides whether the help button shows and is also what the button opens, so the two cannot
// disagree.
const QString kHelpURLKey = QStringLiteral("TurboHelperURL");

} // namespace

TurboAminWindowCtrl::TurboAminWindowCtrl(QWidget *parent)
    : QDialog(parent)
{
    // CustomizeWindowHint switches off the default decorations, leaving just the title and the
    // close button asked for here.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);
    // In milliseconds, so about 20 frames a second.
    m_timer.setInterval(50);
    connect(&m_timer, &QTimer::timeout, this, &TurboAminWindowCtrl::animationStep);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 16);
    column->setSpacing(12);
    m_aminImageView = new QLabel(this);
    m_aminImageView->setAlignment(Qt::AlignCenter);
    m_aminImageView->setMinimumSize(240, 140);
    column->addWidget(m_aminImageView, 0, Qt::AlignHCenter);

    m_lblTip = new QLabel(this);
    m_lblTip->setWordWrap(true);
    m_lblTip->setText(
        QStringLiteral("%1\n\n%2\n\n%3")
            .arg(Localizer::string(
                     QStringLiteral("High Speed Conversion is a technology that was developed to allow you to make "
                                    "the conversion of video files between formats at high speeds without losing "
                                    "quality.To be able to activate and use High Speed Conversion, the formats have "
                                    "to be supported by our software.")),
                 Localizer::string(
                     QStringLiteral("Supported Input format: H.264 codec format of MKV, AVI, MPG, TS, TRP, MP4, M4V, "
                                    "M2TS, MTS, MOV, FLV.")),
                 Localizer::string(QStringLiteral("Supported output formats: MKV, AVI, MP4, M4V, MOV."))));
    QPalette palette = m_lblTip->palette();
    palette.setColor(QPalette::WindowText, ColorRef::theme(QStringLiteral("color_B1B1B1")).resolve());
    m_lblTip->setPalette(palette);
    m_lblTip->setMinimumWidth(460);
    column->addWidget(m_lblTip);

    auto *row = new QHBoxLayout;
    m_btnHelper = new QPushButton(this);
    m_btnHelper->setFlat(true);
    m_btnHelper->setToolTip(Localizer::string(QStringLiteral("Help")));
    m_btnHelper->setAccessibleName(m_btnHelper->toolTip());
    m_btnHelper->setIcon(QPixmap::fromImage(UIManager::sliceNamedInMain(QStringLiteral("Slice-Question"))));
    // Without a help address there is nothing to open.
    m_btnHelper->setVisible(!ValueForKeyInInfoPlist(kHelpURLKey).toString().isEmpty());
    row->addWidget(m_btnHelper);
    row->addStretch();
    m_turnonBtn = new MGHoverButton(this);
    m_turnonBtn->setTitle(Localizer::string(QStringLiteral("Turn on")));
    m_turnonBtn->setAccessibleName(m_turnonBtn->title());
    m_turnonBtn->setButtonDisplayType(3);
    m_turnonBtn->setMinimumSize(110, 30);
    row->addWidget(m_turnonBtn);
    column->addLayout(row);
    connect(m_turnonBtn, &QAbstractButton::clicked, this, &TurboAminWindowCtrl::clickTurbo);
    connect(m_btnHelper, &QAbstractButton::clicked, this, &TurboAminWindowCtrl::clickHelper);
    // Sets the title and hides the text, so it has to follow the creation of the label.
    setAminType(0);
}

TurboAminWindowCtrl::~TurboAminWindowCtrl()
{
    stopTimer();
}

// Type 1 is the conversion look with its explanation; other values give the turbo look. The next
// animation step reads the type to choose its pictures.
void TurboAminWindowCtrl::setAminType(int type)
{
    m_aminType = type;
    const bool conversion = type == 1;
    setWindowTitle(conversion ? Localizer::string(QStringLiteral("High Speed Conversion"))
                              : Localizer::string(QStringLiteral("Turbo mode")));
    m_lblTip->setVisible(conversion);
}

// Call it after setAminType(), which would show the text again for type 1.
void TurboAminWindowCtrl::setDisplayForDownload()
{
    m_lblTip->setVisible(false);
    m_btnHelper->setVisible(false);
    // The layout's minimum must follow the hidden parts before the fixed size is applied.
    layout()->activate();
    // An explicit resize sets WA_Resized, by which showTurboWindow() knows to keep this size.
    resize(526, 279);
}

// Centres by halving the spare room: a 526 x 279 window over a 1000 x 800 frame at (100, 100) goes
// to (337, 360). A window larger than the frame sticks out evenly on both sides.
QPoint TurboAminWindowCtrl::originOver(const QRect &parentFrame, const QSize &window)
{
    return {parentFrame.x() + (parentFrame.width() - window.width()) / 2,
            parentFrame.y() + (parentFrame.height() - window.height()) / 2};
}

int TurboAminWindowCtrl::showTurboWindow(const QRect &parentFrame)
{
    startAnimation();
    // The download look has its own size; only a window nobody sized takes the size of its contents.
    if (!testAttribute(Qt::WA_Resized))
        adjustSize();
    IM_Logger::info(QStringLiteral("showTurboWindow:%1,%2 %3x%4")
                        .arg(parentFrame.x())
                        .arg(parentFrame.y())
                        .arg(parentFrame.width())
                        .arg(parentFrame.height()));
    QRect area = parentFrame;
    // An empty frame, as when there is no host window, is replaced by the usable area of the main
    // screen.
    if (area.isEmpty() && QGuiApplication::primaryScreen())
        area = QGuiApplication::primaryScreen()->availableGeometry();
    move(originOver(area, size()));
    // Blocks until the window is closed.
    return exec() == QDialog::Accepted ? 1 : 0;
}

// Rewinds, so a window shown again plays from the start. The first picture comes with the first
// tick, not at once.
void TurboAminWindowCtrl::startAnimation()
{
    m_imageIndex = 2;
    m_timer.start();
}

void TurboAminWindowCtrl::animationStep()
{
    // The tick after the last frame ends the sequence: the index is held at kLastFrame, the timer
    // stops, and that frame is drawn once more and stays.
    if (m_imageIndex > kLastFrame) {
        m_imageIndex = kLastFrame;
        stopTimer();
    }
    const bool conversion = m_aminType == 1;
    // The number is padded to two digits: index 2 in the turbo look gives
    // "download-speedx20up-02_".
    const QString slice = QString::fromLatin1(conversion ? "convert-speedx20up-%1_" : "download-speedx20up-%1_")
                              .arg(m_imageIndex, 2, 10, QLatin1Char('0'));
    const QImage frame = conversion ? UIManager::sliceNamedInSpeedUpAnimation(slice)
                                    : UIManager::sliceNamedInTurboModeAnimation(slice);
    // A frame the sheet lacks keeps the previous picture.
    if (!frame.isNull())
        m_aminImageView->setPixmap(QPixmap::fromImage(frame));
    // Advances even when a frame was missing, so a gap in the sheet cannot stall the sequence.
    ++m_imageIndex;
}

// Stopping a stopped timer does nothing, so every way of closing may call this.
void TurboAminWindowCtrl::stopTimer()
{
    m_timer.stop();
}

void TurboAminWindowCtrl::clickTurbo()
{
    stopTimer();
    accept();
}

void TurboAminWindowCtrl::clickHelper()
{
    CommonFunUI::openMainBundleURLForKey(kHelpURLKey);
}

void TurboAminWindowCtrl::keyPressEvent(QKeyEvent *event)
{
    // Return turns the mode on, as the window's one button does; Escape closes it.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        clickTurbo();
        return;
    }
    QDialog::keyPressEvent(event);
}

// The title bar's close button arrives here; QDialog then rejects, so showTurboWindow() returns 0.
void TurboAminWindowCtrl::closeEvent(QCloseEvent *event)
{
    stopTimer();
    QDialog::closeEvent(event);
}

void TurboAminWindowCtrl::reject()
{
    stopTimer();
    QDialog::reject();
}
