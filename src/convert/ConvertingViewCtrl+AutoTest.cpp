// The automatic test mode: one copy of a loaded item per catalogue format, each converting into its
// own folder below a test root (run / top category / category / format).
#include "ConvertingViewCtrl.h"

#include "CommonFunUI.h"
#include "EncFormatMgr.h"
#include "FileFunctions.h"
#include "IM_Logger.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

// A root set here, even an empty one, wins over the bundle's "AutoTestRootDir", and the conditions
// given with it then replace "AutoTestConditions" too. Call it before importFullFormatMediaItems,
// which reads both values when it starts.
void ConvertingViewCtrl::setAutoTestConfiguration(const QString &rootDir, const QVariantList &conditions)
{
    m_autoTestRoot = rootDir;
    m_autoTestConditions = conditions;
}

void ConvertingViewCtrl::importFullFormatMediaItems(const IM_MediaItemList &items)
{
    if (items.isEmpty() || !items.last())
        return;
    deleteAllItem();
    const QString root = m_autoTestRoot
        ? *m_autoTestRoot
        : CommonFunUI::mainBundleInfoForKey(QStringLiteral("AutoTestRootDir")).toString();
    const QVariantList conditions = m_autoTestRoot
        ? m_autoTestConditions
        : CommonFunUI::mainBundleInfoForKey(QStringLiteral("AutoTestConditions")).toList();
    if (root.isEmpty() || !QFileInfo(root).isDir()) {
        IM_Logger::info(QStringLiteral("Auto test root dir is not exist"));
        return;
    }
    const IM_MediaItemPtr last = items.last();
    QString name = last->dstName();
    if (name.isEmpty())
        name = QFileInfo(last->mediaPath()).fileName();
    m_autoTestRunFolder = QDir(root).filePath(
        name
        + QStringLiteral("(%1)").arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))));
    // The folders are keyed by the address of the media item, so entries of an earlier run must go
    // before a new item can turn up at an old address.
    m_autoTestOutputDir.clear();

    const auto *catalogue = EncFormatMgr::sharedManager();
    if (!catalogue)
        return;
    for (const auto &format : catalogue->formatItems()) {
        const FormatCategoryPtr category = format->category();
        // The output folder is built from two category levels, so a format lacking either one is
        // left out.
        const FormatCategoryPtr parent = category ? category->category() : nullptr;
        if (!parent)
            continue;
        // Without conditions each format qualifies; otherwise one matching condition is enough.
        bool qualifies = conditions.isEmpty();
        for (const QVariant &condition : conditions) {
            if (format->meetTestCondition(condition.toMap())) {
                qualifies = true;
                break;
            }
        }
        if (!qualifies)
            continue;
        // Every row gets its own copy, because both the chosen format and the output folder belong
        // to the item.
        addMediaFiles({last->copy()});
        if (m_rows.isEmpty())
            continue;
        const MediaItemViewCtrPtr row = m_rows.last();
        setConverterFormat(*row, format->iD());
        const QString folder = QDir(m_autoTestRunFolder)
                                   .filePath(parent->title() + QLatin1Char('/') + category->title() + QLatin1Char('/')
                                             + format->title());
        // The engine writes into the folder; it is made here, with the tree of the run.
        MakeSureFolderExist(folder);
        m_autoTestOutputDir.insert(row->mediaItem().get(), folder);
    }
}

// Gives nothing for an item that importFullFormatMediaItems did not register, and
// outputFileForItem then falls back to the ordinary output folder.
std::optional<QString> ConvertingViewCtrl::autoTestOutputPath(const IM_MediaItem &item) const
{
    const auto it = m_autoTestOutputDir.constFind(&item);
    if (it == m_autoTestOutputDir.constEnd())
        return std::nullopt;
    return QDir(it.value()).filePath(item.dstName());
}
