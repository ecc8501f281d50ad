#pragma once

#include "IM_ImageItemCtrl.h"
#include "ImageConverterManagerDelegate.h"
#include "ZQImageLoaderDelegate.h"

#include <QDialog>
#include <QList>
#include <QSet>
#include <QVariantMap>

#include <functional>
#include <memory>

class ICCollectionViewItem;
class MGCheckButton;
class MGHoverButton;
class QComboBox;
class QGridLayout;
class QLabel;
class QMenu;
class QProgressBar;
class QScrollArea;
class QStackedWidget;
class MediaLoaderSheetPresenter;
class ZQImageLoader;

// The image converter: images added by the add button or dropped, shown as a grid with a check box,
// status and output line each; one output type and folder for all; quality and size for all or one;
// the image editor on one image; a preview and the file's attributes; and "Convert All" of the checked
// images with a progress sheet. Its list lives as long as the window.
class ImageConverterWndCtrl : public QDialog, public ZQImageLoaderDelegate, public ImageConverterManagerDelegate
{
    Q_OBJECT
public:
    // What the window asks of the person; tests answer instead.
    struct Prompts
    {
        std::function<bool(QWidget *parent, const QString &question)> confirm; // Yes: true
        std::function<void(QWidget *parent, const QString &message)> warn;
        // A message with a list under it, every line whole (a long list scrolls).
        std::function<void(QWidget *parent, const QString &message, const QStringList &lines)> warnList;
        // Asks for images or folders of images; done gets them (nothing when cancelled), now or later.
        std::function<void(QWidget *parent, std::function<void(const QStringList &chosen)> done)> chooseImages;
        std::function<QString(QWidget *parent)> chooseFolder;
        std::function<void(const QString &path, bool isFolder)> reveal;
        // Runs a tool window (editor, quality, preview, attribute) modally and answers its code.
        std::function<int(QDialog &dialog)> runModal;
    };

    explicit ImageConverterWndCtrl(QWidget *parent = nullptr);
    ~ImageConverterWndCtrl() override;

    void setPrompts(Prompts prompts);
    int runModal();

    // Where a sheet of the given size goes: centred over the owner window, and kept inside the screen's
    // free area (shifted left or up) when the window reaches past the screen's edge.
    static QPoint sheetOrigin(const QSize &sheet, const QRect &owner, const QRect &screen);

    // The list.
    const QList<IM_ImageItemCtrlPtr> &imgItems() const { return m_imgItems; }
    void setContents(const QList<IM_ImageItemCtrlPtr> &items);
    void addImageItems(const QList<IM_ImageItemCtrlPtr> &items);
    void removeImageItems(const QList<IM_ImageItemCtrlPtr> &items);
    void reload();
    void reloadItemAtIndex(int index);
    ICCollectionViewItem *cellAt(int index) const;

    // Output type and folder.
    QString outputFormat() const { return m_outputFormat; }
    QString selectedOutputFormat() const;
    QStringList offeredOutputFormats() const;
    void selectOutputFormat(const QString &type); // as a choice in the type menu
    QString outputPath() const;
    QString outputExt() const;
    void otherConvertPathSelect();
    QVariantMap convertOpts() const { return m_convertOpts; }

    // Import: the add button's panel (it starts in the folder of the last import and takes folders),
    // and the paths of a drop. Folders give the images directly inside them; they are listed and the
    // images read on worker threads.
    void loadFiles();
    void loadPaths(const QStringList &paths);
    bool isLoading() const;
    // What the person is told of the files that did not load: their count, then every one of them
    // with what is wrong with it.
    static QString loadFailureMessage(qsizetype count);
    static QStringList loadFailureLines(const QList<ZQImageLoadResult::Failure> &failures);

    // Commands.
    void clickBtnCheckAll(bool on);
    void clickBtnDeleteAll();
    void clickBtnSettings(const IM_ImageItemCtrlPtr &item); // null: all images
    void clickBtnConvertAll();
    void clickBtnCancel();
    void collectionViewDidSendCommand(int command, int index);
    void editImage(int index, int command);
    void previewImageItemCtrl(const IM_ImageItemCtrlPtr &item);
    void showAttribute();
    void location(bool fromMenu);
    void deleteSelected();
    void clearConvertedTask();
    bool supportCropApplyAll() const;
    bool supportEffectApplyAll() const;

    // Selection of the grid.
    QList<int> selectedIndexes() const;
    void selectIndexes(const QList<int> &indexes);

    // State shown.
    bool isStartViewShown() const;
    bool convertAllEnabled() const;
    bool deleteAllEnabled() const;
    bool settingsEnabled() const;
    bool selectAllVisible() const;
    bool selectAllOn() const;
    bool isProgressShown() const;
    QString progressTitle() const;
    QString progressCount() const;

    // ZQImageLoaderDelegate
    void mediaLoaderDidEndLoad(ZQImageLoader &loader, const ZQImageLoadResult &result) override;
    // ImageConverterManagerDelegate
    void imageConverterManagerWillStart() override;
    void imageConverterManagerDidFinishOneTask(const IM_ImageItemCtrlPtr &item) override;
    void imageConverterManagerDidFinishAllTasks() override;

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void reject() override;

private:
    void setupOutputFormats();
    void setupOutputPaths();
    void flushButtons();
    void relayoutGrid();
    void endLoad(const ZQImageLoadResult &result);
    void cellClicked(ICCollectionViewItem &cell, Qt::KeyboardModifiers modifiers, int clicks);
    void showContextMenu(int index, const QPoint &globalPos);
    void beginProgressSheet();
    void flushProgress(const QString &title, quint64 total, quint64 finished);
    void endProgressSheet();
    int indexOf(const IM_ImageItemCtrl *item) const;
    void applyEditToOthers(const IM_ImageItemCtrlPtr &edited, bool crop, bool effect);
    void remakeThumbnails(const QList<IM_ImageItemCtrlPtr> &items);

    Prompts m_prompts;
    std::unique_ptr<MediaLoaderSheetPresenter> m_importPresenter;
    bool m_listingFolders = false;
    // Chosen by name but not handed to the reader, for the failure message.
    QList<ZQImageLoadResult::Failure> m_refusedFiles;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    QList<IM_ImageItemCtrlPtr> m_imgItems;
    QList<ICCollectionViewItem *> m_cells;
    QSet<int> m_selected;
    QVariantMap m_convertOpts;
    QString m_outputFormat;
    std::unique_ptr<ZQImageLoader> m_mediaLoader;
    bool m_converting = false;

    QComboBox *m_btnOutputFormats = nullptr;
    QComboBox *m_btnOutputPaths = nullptr;
    QStackedWidget *m_contentBox = nullptr;
    QWidget *m_startView = nullptr;
    QScrollArea *m_containerView = nullptr;
    QWidget *m_gridHost = nullptr;
    QGridLayout *m_grid = nullptr;
    MGHoverButton *m_btnAddImages = nullptr;
    MGHoverButton *m_btnDeleteAll = nullptr;
    MGCheckButton *m_btnSelectAll = nullptr;
    MGHoverButton *m_btnSettings = nullptr;
    MGHoverButton *m_btnConvertAll = nullptr;
    QDialog *m_wndIndicator = nullptr;
    QLabel *m_lblIndicatorTitle = nullptr;
    QLabel *m_lblIndicatorValue = nullptr;
    QProgressBar *m_progressIndicator = nullptr;
};
