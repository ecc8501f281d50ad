#include "TransferViewCtrl.h"

#include "FileInfoItem.h"
#include "IM_Logger.h"
#include "KeyedArchiver.h"
#include "Localizer.h"

#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

namespace {

QString filePathOf(const QVariant &record)
{
    const auto item = keyedObjectCast<FileInfoItem>(record);
    return item ? item->filePath() : QString();
}

} // namespace

TransferViewCtrl::TransferViewCtrl(QWidget *parent)
    : QWidget(parent)
    , m_list(new QListWidget(this))
{
    auto *note = new QLabel(Localizer::string(QStringLiteral("Transferring to devices is not available yet.")), this);
    note->setAlignment(Qt::AlignCenter);
    m_list->setAccessibleName(Localizer::string(QStringLiteral("Waiting to transfer")));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(note);
    layout->addWidget(m_list, 1);
}

void TransferViewCtrl::startShowView()
{
    // No device view to choose between yet.
}

void TransferViewCtrl::addDownloadedItem(const QVariantList &records)
{
    for (const QVariant &record : records) {
        if (isWaiting(record))
            continue;
        m_waiting << record;
        const QString path = filePathOf(record);
        m_list->addItem(Localizer::string(QStringLiteral("Waiting: %1")).arg(path));
    }
}

void TransferViewCtrl::loadMediaFromMediaBrowers(const MediaAdderInfoList &medias)
{
    IM_Logger::info(
        QStringLiteral("No device transfer list on show: %1 media-browser files dropped").arg(medias.size()));
}

bool TransferViewCtrl::isWaiting(const QVariant &record) const
{
    const QString path = filePathOf(record);
    for (const QVariant &waiting : m_waiting) {
        if (waiting == record || (!path.isEmpty() && filePathOf(waiting) == path))
            return true;
    }
    return false;
}
