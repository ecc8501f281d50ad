/*
 * Shows four read-only facts about an image file in a modal form. The constructor creates the
 * labels, setImageItem stores the item and fills them through flush, and runModal centres and runs
 * the dialog, so the item has to be set first for values to appear.
 */
#include "ImageAttributeWndCtrl.h"

#include "Localizer.h"
#include "TextFormatting.h"
#include "ThemeColor.h"
#include "WidgetHelpers.h"

#include <QFormLayout>
#include <QLabel>

ImageAttributeWndCtrl::ImageAttributeWndCtrl(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(Localizer::string(QStringLiteral("Attribute")));
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    WidgetHelpers::fillBackground(*this, ThemeColor::backgroundColor());
    auto *form = new QFormLayout(this);
    const char *names[4] = {"File Name:", "File Format:", "File Size:", "Resolution:"};
    for (int row = 0; row < 4; ++row) {
        auto *name = new QLabel(Localizer::string(QString::fromLatin1(names[row])), this);
        m_values[row] = new QLabel(this);
        // Lets the user select a value with the mouse to copy it.
        m_values[row]->setTextInteractionFlags(Qt::TextSelectableByMouse);
        for (QLabel *label : {name, m_values[row]}) {
            QPalette palette = label->palette();
            palette.setColor(QPalette::WindowText, ThemeColor::color_B1B1B1());
            label->setPalette(palette);
        }
        form->addRow(name, m_values[row]);
    }
}

void ImageAttributeWndCtrl::setImageItem(IM_ImageItemPtr item)
{
    m_item = std::move(item);
    flush();
}

void ImageAttributeWndCtrl::flush()
{
    // Without an item the labels keep their present text.
    if (!m_item)
        return;
    m_values[0]->setText(m_item->displayName());
    m_values[1]->setText(m_item->UTI());
    m_values[2]->setText(convertSizeToMacOSString(m_item->fileSize()));
    // An image 800 wide and 600 high reads 800*600.
    m_values[3]->setText(QStringLiteral("%1*%2").arg(m_item->width()).arg(m_item->height()));
}

QString ImageAttributeWndCtrl::valueText(int row) const
{
    // Rows outside 0 to 3 give an empty string.
    return row >= 0 && row < 4 ? m_values[row]->text() : QString();
}

int ImageAttributeWndCtrl::runModal()
{
    QWidget *main = WidgetHelpers::applicationMainWindow();
    // Without a main window an empty rectangle is passed.
    WidgetHelpers::moveWindowToCenter(this, main ? main->frameGeometry() : QRect());
    return exec();
}
