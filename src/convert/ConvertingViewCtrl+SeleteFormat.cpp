// Output formats of the list: the picker for the whole list or one row, the default format, and
// rows moved off a deleted custom format. The record work itself is ConvertFormatApplication's.
#include "ConvertingViewCtrl.h"

#include "ConvertFormatApplication.h"
#include "ConverterStatus.h"
#include "EncFormatMgr.h"
#include "IM_Logger.h"
#include "UserDefaults.h"
#include "tagEncodeParamEx.h"

void ConvertingViewCtrl::changeAllItemFormat()
{
    m_seleteItemCtrl.clear();
    showConverterFormat(m_defaultFormatID);
}

void ConvertingViewCtrl::showConverterFormat(int formatID)
{
    // An empty m_seleteItemCtrl stands for the whole list, a set one for a single row; the
    // selector callbacks decide by it. It is settled before the picker opens, so an answer given
    // during that call already finds it right.
    m_seleteItemCtrl.clear();
    if (m_openPicker)
        m_openPicker(formatID, false);
}

void ConvertingViewCtrl::changeConverterFormatWithFormat(MediaItemViewCtr &row)
{
    if (!rowPtr(row) || !row.mediaItem())
        return;
    m_seleteItemCtrl = &row;
    if (m_openPicker)
        m_openPicker(row.mediaItem()->formatId(), true);
}

// Places the picker relative to the window's far edges, with a larger offset for a row. For a
// window at (100, 50) sized 1200 by 800, x is 426 for a row and 726 for the whole list, and y is
// 694 for both.
QPointF ConvertingViewCtrl::formatPickerLocation(const QRectF &windowFrame, bool forRow)
{
    return {windowFrame.x() + windowFrame.width() - (forRow ? 874.0 : 574.0),
            windowFrame.y() + windowFrame.height() - 156.0};
}

// Applies the chosen format to the picked row or, with none picked, to the whole list as its new
// default. An id the catalogue does not know is ignored.
void ConvertingViewCtrl::formatSelectorDidSelectItem(int formatID)
{
    const auto *catalogue = EncFormatMgr::sharedManager();
    const FormatItemPtr format = catalogue ? catalogue->formatItemForID(formatID) : nullptr;
    if (!format)
        return;
    MediaItemViewCtr *row = m_seleteItemCtrl.data();
    if (!row) {
        setDefaultFormatID(formatID);
        // The user's choice is the next start's default: on disk now, not only when the app quits.
        UserDefaults::standard().synchronize();
        sendAnalytics(QStringLiteral("ChooseFormat"),
                      ConvertFormatApplication::chooseFormatLabel(QStringLiteral("All"), *format));
        return;
    }
    // Keeps the row alive through the calls below, which go on using the bare pointer.
    const MediaItemViewCtrPtr keep = rowPtr(*row);
    ConvertFormatApplication::changeItemCtrlEncParam(*row, formatID, true, formatParam(formatID));
    sendAnalytics(QStringLiteral("ChooseFormat"),
                  ConvertFormatApplication::chooseFormatLabel(QStringLiteral("Single"), *format));
    const bool allSame = std::all_of(m_rows.cbegin(), m_rows.cend(), [formatID](const MediaItemViewCtrPtr &r) {
        return r->mediaItem() && r->mediaItem()->formatId() == formatID;
    });
    // Once every row is on the format, it becomes the list's default; with a single row that is so
    // at once. The fields are set directly because setDefaultFormatID would apply the format to
    // all rows again.
    if (allSame) {
        m_defaultFormatID = formatID;
        saveDefaultFormatID(formatID);
        UserDefaults::standard().synchronize();
    }
    // The row's compression was chosen for its former format, so it is dropped.
    row->setCompressParam({});
}

void ConvertingViewCtrl::formatSelectorDidChangeParam(int formatID, const tagEncodeParamEx &param)
{
    const auto *catalogue = EncFormatMgr::sharedManager();
    if (!catalogue || !catalogue->formatItemForID(formatID))
        return;
    // Stored before anything is applied, because every call below reads the parameters back
    // through formatParam(). A new object replaces the old one, so pointers taken earlier from
    // formatParam() must not be used after this.
    m_formatParams[formatID] = std::make_shared<const tagEncodeParamEx>(param);
    MediaItemViewCtr *picked = m_seleteItemCtrl.data();
    if (!picked) {
        setDefaultFormatID(formatID);
        UserDefaults::standard().synchronize();
        return;
    }
    const MediaItemViewCtrPtr keep = rowPtr(*picked);
    // Rows already on the format follow its new parameters, as long as they are not in a run.
    const Rows rows = m_rows;
    for (const auto &row : rows) {
        const IM_MediaItemPtr item = row->mediaItem();
        const bool onFormat = item && item->formatId() == formatID && !ConverterStatus::isBusy(row->converterStatus())
            && row->converterStatus() != ConverterStatus::ExportingChapters;
        // The picked row is updated whatever its state; the others only when they are on this
        // format and idle. Their compression is dropped for the same reason as in
        // formatSelectorDidSelectItem.
        if (row.get() == picked || onFormat) {
            ConvertFormatApplication::changeItemCtrlEncParam(*row, formatID, true, formatParam(formatID));
            row->setCompressParam({});
        }
    }
    const bool allSame = std::all_of(m_rows.cbegin(), m_rows.cend(), [formatID](const MediaItemViewCtrPtr &r) {
        return r->mediaItem() && r->mediaItem()->formatId() == formatID;
    });
    if (allSame) {
        m_defaultFormatID = formatID;
        saveDefaultFormatID(formatID);
        UserDefaults::standard().synchronize();
    }
}

// Null means that no parameters were changed for this format. The pointer belongs to
// m_formatParams and ends when the entry is replaced or erased, so use it at once and do not keep
// it.
const tagEncodeParamEx *ConvertingViewCtrl::formatParam(int formatID) const
{
    const auto it = m_formatParams.find(formatID);
    return it == m_formatParams.end() ? nullptr : it->second.get();
}

// Forgets the picked row, so that it does not become the target of a later choice meant for the
// list.
void ConvertingViewCtrl::formatSelectorWillDismiss()
{
    m_seleteItemCtrl.clear();
}

// Sets and saves the default and moves all rows to it. Writing it to disk at once is left to the
// caller, as both selector callbacks do with synchronize().
void ConvertingViewCtrl::setDefaultFormatID(int formatID)
{
    m_defaultFormatID = formatID;
    saveDefaultFormatID(formatID);
    ConvertFormatApplication::applyToAllRows(m_rows, formatID, true, formatParam(formatID));
}

void ConvertingViewCtrl::setConverterFormat(MediaItemViewCtr &row, int formatID)
{
    ConvertFormatApplication::changeItemCtrlEncParam(row, formatID, true, formatParam(formatID));
}

// Applies the current default to the rows again without saving it, and passes false where
// setDefaultFormatID passes true.
void ConvertingViewCtrl::setAllMediaViewCtrForChangedEncParam()
{
    ConvertFormatApplication::applyToAllRows(m_rows, m_defaultFormatID, false, formatParam(m_defaultFormatID));
}

void ConvertingViewCtrl::setCompressionInfo(MediaItemViewCtr &row, const QVariantMap &settings)
{
    ConvertFormatApplication::setCompressionInfo(row, settings);
}

int ConvertingViewCtrl::smartFitFormatID(const MediaItemViewCtr &row) const
{
    return ConvertFormatApplication::smartFitFormatID(row);
}

void ConvertingViewCtrl::formatCustomDidDelete(int removedID, int replacementID)
{
    // The default moves off the deleted format first, so the list never goes on with an id that is
    // gone. The stored parameters of the removed id go too, and the rows on it then take the
    // replacement with its own parameters, if any.
    if (m_defaultFormatID == removedID) {
        m_defaultFormatID = replacementID;
        saveDefaultFormatID(replacementID);
    }
    m_formatParams.erase(removedID);
    ConvertFormatApplication::changeAllRemoveFormat(m_rows, removedID, replacementID, formatParam(replacementID));
}
