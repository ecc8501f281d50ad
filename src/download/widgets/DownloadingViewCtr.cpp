#include "DownloadingViewCtr.h"

#include "IM_Logger.h"
#include "Localizer.h"

#include <QListWidget>
#include <QVBoxLayout>

DownloadingViewCtr::DownloadingViewCtr(QWidget *parent)
    : QWidget(parent)
    , m_list(new QListWidget(this))
{
    m_list->setAccessibleName(Localizer::string(QStringLiteral("Downloading")));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_list);
}

void DownloadingViewCtr::addMediaDownloadTask(const std::optional<QString> &url, const QVariantMap &params)
{
    if (!url || url->isEmpty()) {
        IM_Logger::info(QStringLiteral("Download request without a usable address: nothing added"));
        return;
    }
    addWaiting(*url, params);
}

void DownloadingViewCtr::addMediaDownloadTasks(const QList<QVariantMap> &items, const std::optional<QString> &from,
                                               const QVariantMap &params)
{
    IM_Logger::info(QStringLiteral("Playlist of %1 items from %2").arg(items.size()).arg(from.value_or(QString())));
    for (const QVariantMap &item : items) {
        const QString url = item.value(QStringLiteral("PageUrl")).toString();
        if (!url.isEmpty())
            addWaiting(url, params);
    }
}

QStringList DownloadingViewCtr::waitingTexts() const
{
    QStringList texts;
    for (int i = 0; i < m_list->count(); ++i)
        texts << m_list->item(i)->text();
    return texts;
}

void DownloadingViewCtr::addWaiting(const QString &url, const QVariantMap &params)
{
    m_list->addItem(Localizer::string(QStringLiteral("Waiting: %1")).arg(url));
    m_params << params;
}
