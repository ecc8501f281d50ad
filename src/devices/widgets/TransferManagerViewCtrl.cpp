#include "TransferManagerViewCtrl.h"

#include "DownloadNode.h"
#include "FileOperations.h"
#include "IM_Logger.h"
#include "LocalizedPlural.h"
#include "Localizer.h"
#include "MGHoverButton.h"
#include "TransferDataItem.h"
#include "TransferMediaTask.h"
#include "TransferTaskManager.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QStackedLayout>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

std::shared_ptr<TransferDataItem> transferRecordOf(const std::shared_ptr<DownloadNode> &node)
{
    return node ? std::dynamic_pointer_cast<TransferDataItem>(node->downloadData()) : nullptr;
}

QString transferStateText(const TransferDataItem &row)
{
    switch (row.taskStatus()) {
    case DownloadedItem::TaskQueued:
        return Localizer::string(QStringLiteral("Waiting to transfer"));
    case DownloadedItem::TaskConverting:
        return row.taskStateStr();
    case DownloadedItem::TaskConverted:
        return Localizer::string(QStringLiteral("Transferred"));
    case DownloadedItem::TaskFailed:
        return Localizer::string(QStringLiteral("Transfer failed"));
    default:
        return {};
    }
}

QLabel *emptyPageLabel(const char *english, int points, QWidget *parent)
{
    auto *label = new QLabel(Localizer::string(QString::fromUtf8(english)), parent);
    QFont font = label->font();
    font.setPointSize(points);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

TransferManagerViewCtrl::TransferManagerViewCtrl(QWidget *parent)
    : QWidget(parent)
    , m_queue(std::make_unique<TransferTaskManager>())
    , m_table(new QTreeWidget(this))
    , m_emptyPage(new QWidget(this))
{
    setObjectName(QStringLiteral("TransferManagerViewCtrl"));
    m_table->setColumnCount(3);
    m_table->setHeaderLabels({Localizer::string(QStringLiteral("Name")), Localizer::string(QStringLiteral("Status")),
                              Localizer::string(QStringLiteral("Progress"))});
    m_table->setRootIsDecorated(false);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_table->setContextMenuPolicy(Qt::CustomContextMenu);
    m_table->setAccessibleName(Localizer::string(QStringLiteral("Files to transfer")));
    m_table->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    QObject::connect(m_table, &QWidget::customContextMenuRequested, this, &TransferManagerViewCtrl::showContextMenu);

    auto *emptyLayout = new QVBoxLayout(m_emptyPage);
    emptyLayout->addStretch();
    emptyLayout->addWidget(emptyPageLabel("Two Ways to Transfer Files", 25, m_emptyPage));
    emptyLayout->addWidget(emptyPageLabel("Click 'Add Files' or darg and drop to add files", 14, m_emptyPage));
    emptyLayout->addWidget(emptyPageLabel("Transfer the converted/downloaded files", 14, m_emptyPage));
    emptyLayout->addStretch();

    auto *body = new QWidget(this);
    m_stack = new QStackedLayout(body);
    m_stack->addWidget(m_emptyPage);
    m_stack->addWidget(m_table);

    m_transferAll = new MGHoverButton(this);
    m_transferAll->setTitle(Localizer::string(QStringLiteral("Transfer All")));
    m_transferAll->setAccessibleName(m_transferAll->text());
    m_transferAll->setMinimumSize(100, 28);
    QObject::connect(m_transferAll, &QAbstractButton::clicked, this, &TransferManagerViewCtrl::transferAll);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(m_transferAll);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(body, 1);
    layout->addLayout(bottom);
    refreshTransferTableView();
}

TransferManagerViewCtrl::~TransferManagerViewCtrl()
{
    for (const auto &row : rows())
        row->removeDelegate(this);
}

QList<std::shared_ptr<DownloadNode>> &TransferManagerViewCtrl::displayItemArray()
{
    return m_deviceItem ? m_deviceItem->tranferArray() : m_noDeviceList;
}

QList<std::shared_ptr<TransferDataItem>> TransferManagerViewCtrl::rows() const
{
    const QList<std::shared_ptr<DownloadNode>> &nodes = m_deviceItem ? m_deviceItem->tranferArray() : m_noDeviceList;
    QList<std::shared_ptr<TransferDataItem>> records;
    for (const auto &node : nodes) {
        if (auto record = transferRecordOf(node))
            records << record;
    }
    return records;
}

void TransferManagerViewCtrl::addTransferItem(const QList<std::shared_ptr<FileInfoItem>> &records,
                                              const ZQMobileDeviceItemPtr &device)
{
    if (device != m_deviceItem) {
        for (const auto &row : rows())
            row->removeDelegate(this);
        m_deviceItem = device;
        for (const auto &row : rows())
            row->addDelegate(this);
        startShowTransferView();
    }
    addTransferItemIsImport(records, false);
    refreshTransferTableView();
}

void TransferManagerViewCtrl::addTransferItemIsImport(const QList<std::shared_ptr<FileInfoItem>> &records,
                                                      bool isImport)
{
    QList<std::shared_ptr<DownloadNode>> &list = displayItemArray();
    for (const auto &record : records) {
        if (!record)
            continue;
        const QString path = record->filePath();
        if (path.isEmpty() || !QFileInfo(path).isFile())
            continue;
        const QList<std::shared_ptr<TransferDataItem>> listed = rows();
        if (std::any_of(listed.begin(), listed.end(), [&](const auto &row) { return row->filePath() == path; }))
            continue;
        TransferDataItem::sendAnalytics(QStringLiteral("TransferFormat"), QFileInfo(path).suffix());
        auto row = TransferDataItem::initWithFileInfoItem(*record);
        row->setIsWaitItem(!isImport);
        row->setFileID(m_nextFileId++);
        row->addDelegate(this);
        list.insert(0, DownloadNode::create(row));
    }
    refreshTransferTableView();
}

void TransferManagerViewCtrl::startShowTransferView()
{
    m_isIOS = m_deviceItem && m_deviceItem->platform() == IMobileDevice::iOS;
    for (const auto &row : rows()) {
        if (row->taskStatus() != DownloadedItem::TaskNone) {
            row->setTaskStatus(DownloadedItem::TaskNone);
            row->setTransferItem(nullptr);
        }
    }
    refreshTransferTableView();
}

void TransferManagerViewCtrl::onDeviceDisConnect()
{
    m_queue->stopAllItem();
}

bool TransferManagerViewCtrl::hasTransferTask() const
{
    for (const auto &row : rows()) {
        const quint64 status = row->taskStatus();
        if (status == 1 || status == 2 || status == 3)
            return true;
    }
    return false;
}

void TransferManagerViewCtrl::importFile()
{
    auto *dialog = new QFileDialog(window(), Localizer::string(QStringLiteral("Add Files")));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFiles);
    dialog->setAccessibleName(Localizer::string(QStringLiteral("Add Files")));
    QPointer<TransferManagerViewCtrl> self(this);
    QObject::connect(dialog, &QFileDialog::filesSelected, this, [self](const QStringList &files) {
        if (self)
            self->loadMediaFromMediaBrowers(files);
    });
    dialog->open();
}

void TransferManagerViewCtrl::loadMediaFromMediaBrowers(const QStringList &paths)
{
    QList<std::shared_ptr<FileInfoItem>> records;
    for (const QString &path : paths) {
        const int type = TransferMediaTask::filePathMediaType(path);
        if (type != 1 && type != 2)
            continue; // only what can be played goes to a device
        auto record = std::make_shared<DownloadedItem>();
        record->setFilePath(path);
        record->setVideoSize(QFileInfo(path).size());
        record->setAddDate(QDateTime::currentDateTime());
        records << record;
    }
    addTransferItemIsImport(records, true);
}

void TransferManagerViewCtrl::transferItemToDevices(const QList<std::shared_ptr<TransferDataItem>> &selected)
{
    QList<std::shared_ptr<TransferDataItem>> collected;
    for (const auto &row : selected) {
        if (row->transferItem())
            continue;
        row->setTaskStatus(DownloadedItem::TaskQueued);
        collected << row;
    }
    auto job = TransferMediaTask::create();
    job->setDestDevice(m_deviceItem ? m_deviceItem->mobileDevice() : nullptr);
    job->addWithTransferItemArray(collected);
    m_queue->addItem(job);
    m_queue->startTask(job);
    refreshTransferTableView();
}

void TransferManagerViewCtrl::transferAll()
{
    transferItemToDevices(rows());
    TransferDataItem::sendAnalytics(QStringLiteral("Transfer_All_Start"), QString());
}

void TransferManagerViewCtrl::transferSeleteItem()
{
    QList<std::shared_ptr<TransferDataItem>> selected;
    for (const auto &node : selectedNodes())
        selected << transferRecordOf(node);
    transferItemToDevices(selected);
}

QList<std::shared_ptr<DownloadNode>> TransferManagerViewCtrl::selectedNodes() const
{
    QList<std::shared_ptr<DownloadNode>> nodes;
    const QList<std::shared_ptr<DownloadNode>> &list = m_deviceItem ? m_deviceItem->tranferArray() : m_noDeviceList;
    for (int i = 0; i < m_table->topLevelItemCount() && i < list.size(); ++i) {
        if (m_table->topLevelItem(i)->isSelected())
            nodes << list[i];
    }
    return nodes;
}

void TransferManagerViewCtrl::selectRows(const QList<int> &indexes)
{
    m_table->clearSelection();
    for (int index : indexes) {
        if (QTreeWidgetItem *item = m_table->topLevelItem(index))
            item->setSelected(true);
    }
}

void TransferManagerViewCtrl::removeRows(const QList<std::shared_ptr<DownloadNode>> &nodes)
{
    QList<std::shared_ptr<TransferDataItem>> removed;
    QList<std::shared_ptr<DownloadNode>> &list = displayItemArray();
    for (const auto &node : nodes) {
        list.removeOne(node);
        if (auto row = transferRecordOf(node)) {
            row->removeDelegate(this);
            removed << row;
        }
    }
    if (m_deleted && !removed.isEmpty())
        m_deleted(removed);
    refreshTransferTableView();
}

void TransferManagerViewCtrl::deleteItem()
{
    const QList<std::shared_ptr<DownloadNode>> nodes = selectedNodes();
    if (!nodes.isEmpty())
        removeRows(nodes);
}

void TransferManagerViewCtrl::deleteAll()
{
    removeRows(displayItemArray());
}

void TransferManagerViewCtrl::locateFile()
{
    const QList<std::shared_ptr<DownloadNode>> nodes = selectedNodes();
    if (nodes.isEmpty())
        return;
    const QString path = transferRecordOf(nodes.first())->filePath();
    if (QFileInfo::exists(path))
        FileOperations::revealInFileManager({path});
}

QMap<QString, bool> TransferManagerViewCtrl::validateMenu() const
{
    const QStringList titles = {QStringLiteral("Transfer"), QStringLiteral("Play"), QStringLiteral("Remove"),
                                QStringLiteral("Remove All"), QStringLiteral("Open File Location")};
    QMap<QString, bool> enabled;
    const QList<std::shared_ptr<TransferDataItem>> all = rows();
    QList<std::shared_ptr<TransferDataItem>> selected;
    for (const auto &node : selectedNodes())
        selected << transferRecordOf(node);
    // With rows but none selected there is nothing to act on.
    for (const QString &title : titles)
        enabled[title] = !all.isEmpty() && !selected.isEmpty();
    if (all.isEmpty() || selected.isEmpty())
        return enabled;
    auto busy = [](const TransferDataItem &row) { return row.status() == 1 || row.status() == 2 || row.status() == 4; };
    if (selected.size() == 1) {
        if (selected[0]->taskStatus() != 0)
            enabled[QStringLiteral("Transfer")] = false;
        if (busy(*selected[0])) {
            enabled[QStringLiteral("Remove")] = false;
            enabled[QStringLiteral("Remove All")] = false;
        }
    } else {
        enabled[QStringLiteral("Open File Location")] = false;
        for (const auto &row : selected) {
            if (row->taskStatus() != 0) {
                enabled[QStringLiteral("Remove")] = false;
                enabled[QStringLiteral("Transfer")] = false;
            }
        }
    }
    if (std::any_of(all.begin(), all.end(), [&](const auto &row) { return busy(*row); }))
        enabled[QStringLiteral("Remove All")] = false;
    return enabled;
}

void TransferManagerViewCtrl::showContextMenu(const QPoint &pos)
{
    const QMap<QString, bool> enabled = validateMenu();
    QMenu menu(this);
    auto add = [&](const QString &title, void (TransferManagerViewCtrl::*action)()) {
        QAction *item = menu.addAction(Localizer::string(title), this, action);
        item->setEnabled(enabled.value(title));
    };
    add(QStringLiteral("Transfer"), &TransferManagerViewCtrl::transferSeleteItem);
    menu.addSeparator();
    add(QStringLiteral("Remove"), &TransferManagerViewCtrl::deleteItem);
    add(QStringLiteral("Remove All"), &TransferManagerViewCtrl::deleteAll);
    menu.addSeparator();
    add(QStringLiteral("Open File Location"), &TransferManagerViewCtrl::locateFile);
    menu.exec(m_table->viewport()->mapToGlobal(pos));
}

void TransferManagerViewCtrl::refreshTransferTableView()
{
    m_table->clear();
    for (const auto &row : rows()) {
        auto *item = new QTreeWidgetItem(m_table);
        item->setText(0, QFileInfo(row->filePath()).fileName());
        item->setToolTip(0, row->filePath());
    }
    for (int i = 0; i < m_table->topLevelItemCount(); ++i)
        updateRow(*rows()[i]);
    m_stack->setCurrentWidget(rows().isEmpty() ? m_emptyPage : static_cast<QWidget *>(m_table));
    m_transferAll->setEnabled(m_deviceItem && !rows().isEmpty());
    setStateInfo();
}

void TransferManagerViewCtrl::updateRow(DownloadedItem &item)
{
    const QList<std::shared_ptr<TransferDataItem>> all = rows();
    for (int i = 0; i < all.size(); ++i) {
        if (all[i].get() != &item)
            continue;
        if (QTreeWidgetItem *row = m_table->topLevelItem(i)) {
            row->setText(1, transferStateText(*all[i]));
            row->setText(2,
                         all[i]->taskStatus() == DownloadedItem::TaskConverting ? all[i]->percentString() : QString());
        }
    }
}

void TransferManagerViewCtrl::setStateInfo()
{
    if (!m_stateInfoLable)
        return;
    const qsizetype count = rows().size();
    m_stateInfoLable->setText(count ? localizedPlural(QStringLiteral("%d items"), count) : QString());
}

void TransferManagerViewCtrl::cleanStateInfo()
{
    if (m_stateInfoLable)
        m_stateInfoLable->clear();
}

void TransferManagerViewCtrl::taskDidChangeProgress(DownloadedItem &item, int)
{
    updateRow(item);
}

void TransferManagerViewCtrl::taskDidChangeState(DownloadedItem &item)
{
    updateRow(item);
}
