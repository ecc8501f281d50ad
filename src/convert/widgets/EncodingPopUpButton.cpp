/*
 * Fills a combo box from encoding menu entries, carrying each tag as item data, and reads the
 * selected tag back.
 */
#include "EncodingPopUpButton.h"

#include "Localizer.h"

#include <QStandardItemModel>

EncodingPopUpButton::EncodingPopUpButton(QWidget *parent)
    : QComboBox(parent)
{
    setAccessibleName(Localizer::string(QStringLiteral("Encoding:")));
}

bool EncodingPopUpButton::acceptsIndex(int index, int count)
{
    // With 3 entries, -1 to 1 pass and 2 fails (2 + 2 > 3); with none, even -1 fails.
    return index >= -1 && index + 2 <= count;
}

bool EncodingPopUpButton::selectItemAtIndex(int index)
{
    if (!acceptsIndex(index, count()))
        return false;
    setCurrentIndex(index);
    return true;
}

void EncodingPopUpButton::setEncodingEntries(const QList<SubtitleDefaultEncoding::MenuEntry> &entries)
{
    clear();
    int ticked = -1;
    auto *entryModel = qobject_cast<QStandardItemModel *>(model());
    for (const auto &entry : entries) {
        addItem(entry.title, entry.tag);
        const int row = count() - 1;
        if (entryModel && !entry.enabled) {
            if (QStandardItem *item = entryModel->item(row))
                item->setEnabled(false);
        }
        // The first ticked entry wins if several are ticked.
        if (entry.checked && ticked < 0)
            ticked = row;
    }
    // Set directly, not through selectItemAtIndex, so a ticked last entry can be selected. Without
    // a tick the first entry is taken.
    setCurrentIndex(ticked >= 0 ? ticked : (count() > 0 ? 0 : -1));
}

int EncodingPopUpButton::selectedTag() const
{
    const QVariant tag = currentData();
    return tag.isValid() ? tag.toInt() : SubtitleDefaultEncoding::kAutomatic;
}
