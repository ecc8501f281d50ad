#pragma once

#include "IM_MediaItem.h"
#include "ZQMobileDeviceItem.h"

#include <QDialog>
#include <QVariantList>

#include <functional>
#include <memory>

class DeviceMediaAddCtrlDelegate;
class DeviceMediaExport;
class MGHoverButton;
class QLabel;
class QTimer;
class ThinProgressView;

// The "Adding Files" dialog: copies the ticked videos of a phone to this computer and loads them as
// media items (DeviceMediaExport does the work on a worker), showing the file being copied, a bar
// and a percentage. When it ends without failures it closes with 1 and tells its delegate; with files
// the loader refused it lists them and waits for "OK" (which hands over what did load). "Cancel"
// closes with 0 and hands over nothing. One dialog per addition.
class DeviceMediaAddCtrl : public QDialog
{
    Q_OBJECT
public:
    using AnalyticsSender
        = std::function<void(const QString &category, const QString &action, const QString &label, int value)>;

    explicit DeviceMediaAddCtrl(QWidget *parent = nullptr);
    ~DeviceMediaAddCtrl() override;

    // Centres the dialog on the rectangle, starts the work and runs the dialog modally.
    int runModal(const QRect &parentRect, const ZQMobileDeviceItemPtr &device);
    // The same without waiting: the dialog is application-modal and reports through finished().
    void openModal(const QRect &parentRect, const ZQMobileDeviceItemPtr &device);

    IM_MediaItemList getNeedAddItem() const { return m_addMediaArray; }
    void exportDeviceMedia();
    void updateExportProgress();
    void refreshProgressView(int percent);
    void exportFinished();
    void beginLoading();
    void finishLoading();
    void clickCancel();
    void closeWindow(int code);

    DeviceMediaAddCtrlDelegate *delegate() const { return m_delegate; }
    void setDelegate(DeviceMediaAddCtrlDelegate *delegate) { m_delegate = delegate; }
    QVariantList loadFailedFiles() const { return m_loadFailedFiles; }
    QString strLoadType() const { return m_strLoadType; }
    void setStrLoadType(const QString &type) { m_strLoadType = type; }
    // Where the failed-file usage events go (none by default).
    static void setAnalyticsSender(AnalyticsSender sender);

    // What the dialog shows (for the owner and the tests).
    double progress() const;
    QString titleText() const;
    QString percentText() const;
    QString failureText() const;
    QString buttonTitle() const;
    bool isFailureShown() const;
    // Every bar position shown, in order.
    const QList<double> &progressHistory() const { return m_progressHistory; }
    // Tests: the length of the loader wait's steps.
    void setWaitStepForTesting(std::chrono::milliseconds step) { m_waitStep = step; }

private:
    void start(const QRect &parentRect, const ZQMobileDeviceItemPtr &device);
    void setBarProgress(double value);
    void reject() override;

    QLabel *m_lblAddTitle = nullptr;
    ThinProgressView *m_viewProgress = nullptr;
    QLabel *m_lblProgress = nullptr;
    QLabel *m_lblLoadFailInfo = nullptr;
    MGHoverButton *m_btnCancel = nullptr;
    QTimer *m_progressTimer = nullptr;
    QVariantList m_loadFailedFiles;
    IM_MediaItemList m_addMediaArray;
    ZQMobileDeviceItemPtr m_curDeviceItem;
    std::shared_ptr<DeviceMediaExport> m_export;
    DeviceMediaAddCtrlDelegate *m_delegate = nullptr;
    QString m_strLoadType;
    QList<double> m_progressHistory;
    std::chrono::milliseconds m_waitStep {1000};
};
