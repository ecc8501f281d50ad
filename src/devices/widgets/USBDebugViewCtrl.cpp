/*
 * Shows the instructions for turning on USB debugging, with one checkable button and one stacked
 * page per Android version range. The constructor builds everything in a single loop, taking the
 * step texts of each page from localizedString. A click goes through changeTabview, which sets
 * both the checked button and the visible page. Buttons and pages are matched by position alone,
 * so both must be added in the same order.
 */
#include "USBDebugViewCtrl.h"

#include "CommonFunUI.h"
#include "Localizer.h"
#include "MGHoverButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// The steps of each tab, as tags of localizedString.
const QList<QList<int>> kUsbDebugSteps = {{5, 0, 1, 2, 3, 4}, {5, 0, 2, 3, 6}, {5, 7, 8, 6}, {5, 7, 8, 6}};

} // namespace

QString USBDebugViewCtrl::localizedString(int tag)
{
    // The position in this array is the tag used in kUsbDebugSteps, so inserting a text in the
    // middle would shift the steps of every tab after it. The English text, line breaks included,
    // is also what Localizer is asked for.
    static const char *const texts[] = {
        "Enter \"Settings\">\"About Device\"",
        "Click the \"Software info\" option",
        "Tap  \"Build Number\" 7 times in \nrapid succession > \"Back\"",
        "\"Developer Options\"",
        "Turn on \"Developer Options\" > \"USB \nDebugging\"",
        "Enter \"Settings\"",
        "\"USB Debugging\"",
        "\"Applications\"",
        "\"Development\"",
    };
    // The nine texts have tags 0 to 8, and this bound must grow with the array.
    if (tag < 0 || tag > 8)
        return {};
    return Localizer::string(QString::fromUtf8(texts[tag]));
}

USBDebugViewCtrl::USBDebugViewCtrl(QWidget *parent)
    : QWidget(parent)
    , m_tabs(new QStackedWidget(this))
{
    setObjectName(QStringLiteral("USBDebugViewCtrl"));
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(Localizer::string(QStringLiteral("Follow the steps to enable USB Debugging:")), this);
    QFont bold = title->font();
    bold.setPointSize(14);
    bold.setBold(true);
    title->setFont(bold);
    layout->addWidget(title);
    layout->addWidget(
        new QLabel(Localizer::string(QStringLiteral(
                       "1. Check Android version in your device (Setting > About device > Android version)")),
                   this));
    layout->addWidget(new QLabel(Localizer::string(QStringLiteral("2. Open USB Debugging")), this));

    auto *buttons = new QHBoxLayout;
    const char *const titles[] = {"For 6.0+", "For 4.2~5.1", "For 3.0~4.1", "For 2.0~2.3"};
    // Tag 1 takes titles[0] and kUsbDebugSteps[0] and becomes page 0; tag 4 takes index 3.
    for (int tag = 1; tag <= 4; ++tag) {
        auto *button = new MGHoverButton(this);
        button->setTitle(Localizer::string(QString::fromUtf8(titles[tag - 1])));
        button->setAccessibleName(button->text());
        button->setCheckable(true);
        // A click toggles a checkable button before this runs, so clicking the current one
        // unchecks it and changeTabview checks it again.
        QObject::connect(button, &QAbstractButton::clicked, this, [this, button] { changeTabview(button); });
        buttons->addWidget(button);
        m_versionButtons << button;

        auto *tab = new QWidget(m_tabs);
        auto *steps = new QHBoxLayout(tab);
        for (int step : kUsbDebugSteps[tag - 1]) {
            auto *label = new QLabel(localizedString(step), tab);
            label->setWordWrap(true);
            steps->addWidget(label);
        }
        m_tabs->addWidget(tab);
    }
    layout->addLayout(buttons);
    layout->addWidget(m_tabs, 1);
    // The text is looked up with its %1 still in place, and the name is filled in afterwards.
    auto *faq = new QLabel(Localizer::string(QStringLiteral("What to do if my device can't be connected with %1?"))
                               .arg(CommonFunUI::bundleDisplayName()),
                           this);
    layout->addWidget(faq);
    // Needs the buttons and pages built above; setChecked does not emit clicked, so no handler
    // runs here.
    changeTabview(m_versionButtons.first());
}

void USBDebugViewCtrl::changeTabview(MGHoverButton *button)
{
    // A button that is not in the list gives -1: no button stays checked, and the first page
    // shows.
    const int index = button ? int(m_versionButtons.indexOf(button)) : 0;
    for (int i = 0; i < m_versionButtons.size(); ++i)
        m_versionButtons[i]->setChecked(i == index);
    m_tabs->setCurrentIndex(std::max(index, 0));
}

int USBDebugViewCtrl::currentTab() const
{
    return m_tabs->currentIndex();
}
