/*
 * Builds the failure pages once, in the constructor, and then only switches between them. A page's
 * place in the stack is its failure type, so the type passed to swithViewWithType works directly
 * as the index. Button clicks go through clickReconnect to the delegate, which does the actual
 * connecting.
 */
#include "ConnectFailedViewCtrl.h"

#include "CommonFunUI.h"
#include "ConnectFailedDelegate.h"
#include "Localizer.h"
#include "MGHoverButton.h"

#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

QLabel *failurePageLabel(const QString &text, int points, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QFont font = label->font();
    font.setPointSize(points);
    label->setFont(font);
    // Wrapping lets long translated lines break instead of forcing the window wider.
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

ConnectFailedViewCtrl::ConnectFailedViewCtrl(QWidget *parent)
    : QWidget(parent)
    , m_pages(new QStackedWidget(this))
{
    setObjectName(QStringLiteral("ConnectFailedViewCtrl"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_pages);
    // Pages get their index from the order of these calls, so moving one changes which failure it
    // is shown for. The first line is the title in titlePoints, the rest use 12 points, and a null
    // buttonTitle makes a page without a button.
    auto addPage = [this](const QStringList &lines, const char *buttonTitle, int titlePoints) {
        auto *page = new QWidget(m_pages);
        auto *pageLayout = new QVBoxLayout(page);
        pageLayout->addStretch();
        for (int i = 0; i < lines.size(); ++i)
            pageLayout->addWidget(failurePageLabel(lines[i], i == 0 ? titlePoints : 12, page));
        if (buttonTitle) {
            auto *button = new MGHoverButton(page);
            button->setTitle(Localizer::string(QString::fromUtf8(buttonTitle)));
            button->setAccessibleName(button->text());
            // One slot serves every button: "Retry", "Reconnect" and "Next" all try the connection
            // again.
            QObject::connect(button, &QAbstractButton::clicked, this, &ConnectFailedViewCtrl::clickReconnect);
            pageLayout->addWidget(button, 0, Qt::AlignHCenter);
        }
        pageLayout->addStretch();
        m_pages->addWidget(page);
    };
    const auto tr = [](const char *english) { return Localizer::string(QString::fromUtf8(english)); };
    // The program name is put in after translation, so a translated text has to keep its %1.
    addPage({tr("Connection to your device failed!"), tr("1. Re-plug your device and try again."),
             tr("2. Try another USB cable or USB port."), tr("3. Restart %1.").arg(CommonFunUI::bundleDisplayName()),
             tr("4. FAQs."), tr("5. Contact our Support Center."), tr("6.You can feedback the log to us.")},
            "Retry", 24);
    addPage({tr("Computer must be authorized before connecting to device. It has not been authorized yet.")},
            "Reconnect", 16);
    addPage({tr("Your device is asleep. Re-plug your device and try again.")}, nullptr, 16);
    addPage({tr("Enter your passcode on your iOS device.")}, "Next", 16);
    addPage({tr("Choose TRUST on your iDevice if there is a popup.")}, "Next", 16);
}

void ConnectFailedViewCtrl::swithViewWithType(int type)
{
    // 3 shows page 3; -1, 0 and 5 all show page 0.
    m_pages->setCurrentIndex(type >= 1 && type <= 4 ? type : 0);
}

int ConnectFailedViewCtrl::currentType() const
{
    return m_pages->currentIndex();
}

void ConnectFailedViewCtrl::clickReconnect()
{
    // Without a delegate the click does nothing.
    if (m_delegate)
        m_delegate->reconnectDevice();
}

void ConnectFailedViewCtrl::clickSwitch()
{
    if (m_delegate)
        m_delegate->switchDevice();
}
