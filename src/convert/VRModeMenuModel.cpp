/*
 * Builds a fixed entry list and keeps the selected index in step with it as the heading comes and
 * goes. Entries carry their own mode number, so menu order is independent of the numbering.
 * Selecting a mode moves both tick and index, while unticking leaves the index alone.
 */
#include "VRModeMenuModel.h"

#include <array>

namespace {

const std::array<QString, 6> &modeTexts()
{
    static const std::array<QString, 6> texts = {
        QStringLiteral("2D 180"),    QStringLiteral("2D 360"),    QStringLiteral("3D 180 LR"),
        QStringLiteral("3D 360 LR"), QStringLiteral("3D 180 TB"), QStringLiteral("3D 360 TB"),
    };
    return texts;
}

} // namespace

VRModeMenuModel::VRModeMenuModel()
{
    m_entries.append({Kind::Heading, kHeading});
    // Mode 4 goes before mode 3, so a position in the menu can't be used as a mode number.
    for (int mode : {0, 1, 2, 4, 3, 5})
        m_entries.append({Kind::Mode, modeText(mode), mode});
    m_entries.append({Kind::Separator, QString()});
    m_entries.append({Kind::Setting, kSetting});
}

QString VRModeMenuModel::modeText(int mode)
{
    if (mode < 0 || mode >= int(modeTexts().size()))
        return {};
    return modeTexts()[size_t(mode)];
}

int VRModeMenuModel::modeOfText(const QString &text)
{
    for (size_t i = 0; i < modeTexts().size(); ++i) {
        if (modeTexts()[i] == text)
            return int(i);
    }
    return -1;
}

bool VRModeMenuModel::hasHeading() const
{
    return !m_entries.isEmpty() && m_entries.first().kind == Kind::Heading;
}

void VRModeMenuModel::removeHeading()
{
    if (!hasHeading())
        return;
    m_entries.removeFirst();
    // Each remaining entry moved up one place, so index 5 becomes 4; a selected heading at 0
    // passes the selection to the first mode.
    m_selected = m_selected > 0 ? m_selected - 1 : 0;
}

void VRModeMenuModel::restoreHeading()
{
    if (hasHeading())
        return;
    for (Entry &entry : m_entries)
        entry.checked = false;
    m_entries.prepend({Kind::Heading, kHeading});
    m_selected = 0;
}

bool VRModeMenuModel::selectMode(int mode)
{
    // Checked before the loop, so that a bad mode leaves the old tick in place.
    if (modeText(mode).isEmpty())
        return false;
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        Entry &entry = m_entries[i];
        entry.checked = entry.kind == Kind::Mode && entry.mode == mode;
        // The index counts the heading: mode 3 is at 5 with it and at 4 without.
        if (entry.checked)
            m_selected = int(i);
    }
    return true;
}

void VRModeMenuModel::untick()
{
    for (Entry &entry : m_entries)
        entry.checked = false;
}

int VRModeMenuModel::checkedMode() const
{
    for (const Entry &entry : m_entries) {
        if (entry.checked)
            return entry.mode;
    }
    return -1;
}
