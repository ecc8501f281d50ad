#pragma once

#include <QList>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>

#include <optional>

class QListWidget;

// The Download page's list of running downloads. This build has no download engine behind it yet: the
// list only shows each requested address as waiting, so that a user sees a request arrived.
class DownloadingViewCtr : public QWidget
{
    Q_OBJECT
public:
    explicit DownloadingViewCtr(QWidget *parent = nullptr);

    // One page to download, without the download-options window. No address (refused by the clean-up)
    // adds nothing.
    void addMediaDownloadTask(const std::optional<QString> &url, const QVariantMap &params);
    // The items of a playlist ("PageUrl", "Title", "Duration"), in order, from the playlist's page.
    void addMediaDownloadTasks(const QList<QVariantMap> &items, const std::optional<QString> &from,
                               const QVariantMap &params);

    // What the list shows, in order ("Waiting: https://...").
    QStringList waitingTexts() const;
    // The parameters each waiting address came with, in the same order.
    QList<QVariantMap> waitingParams() const { return m_params; }

private:
    void addWaiting(const QString &url, const QVariantMap &params);

    QListWidget *m_list = nullptr;
    QList<QVariantMap> m_params;
};
