/*
 * Builds a static page of centred, localized labels in one vertical layout, with stretches above
 * and below that keep the block in the middle. One helper makes every label; only the title and
 * the camera line are kept as members, because they are reached again after construction.
 */
#include "StartConnectViewCtrl.h"

#include "CommonFunUI.h"
#include "Localizer.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

QLabel *startPageLabel(const char *english, int points, bool bold, QWidget *parent)
{
    auto *label = new QLabel(Localizer::string(QString::fromUtf8(english)), parent);
    QFont font = label->font();
    font.setPointSize(points);
    font.setBold(bold);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

} // namespace

StartConnectViewCtrl::StartConnectViewCtrl(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("StartConnectViewCtrl"));
    auto *layout = new QVBoxLayout(this);
    layout->addStretch();
    m_title = startPageLabel("Connect your device with USB cable", 24, false, this);
    // The 20 pixels are added to the hint of the finished label, so the text and font must be set
    // first.
    if (CommonFunUI::localLanguage() == QLatin1String("ja"))
        m_title->setMinimumHeight(m_title->sizeHint().height() + 20);
    layout->addWidget(m_title);
    layout->addWidget(startPageLabel("After the device is connected, you can directly transfer files to the device.",
                                     14, false, this));
    layout->addSpacing(16);
    layout->addWidget(startPageLabel("Supported Devices:", 14, true, this));
    layout->addWidget(startPageLabel("iPhone, iPad, iPod Touch with iOS 5 or later.", 12, false, this));
    layout->addWidget(startPageLabel("Devices with Android 2.2 or later.", 12, false, this));
    m_cameraLine = startPageLabel("Camcorder,Flash disk,Removeable Hard Disk.", 12, false, this);
    // A hidden widget takes no room in the layout, so the lines close up until
    // showUSBCameraSupport shows it.
    m_cameraLine->hide();
    layout->addWidget(m_cameraLine);
    layout->addStretch();
}

void StartConnectViewCtrl::showUSBCameraSupport()
{
    m_cameraLine->show();
}
