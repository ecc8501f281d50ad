#pragma once

#include <QImage>
#include <QList>
#include <QStringList>
#include <QWidget>

class QAbstractButton;
class QLabel;
class QListWidget;
class QTimer;

// The "Photos to GIF" tab: up to 20 prepared photos in a reorderable thumbnail list, a delete badge on
// each selected photo (Delete removes the selected ones too), and a preview that steps through them
// at the photo delay. The pictures are decoded once, off the main thread, before they reach the tab:
// the preview never reads a file.
class PhotoMakerViewCtrl : public QWidget
{
    Q_OBJECT
public:
    // A prepared photo and its picture, decoded at preview size.
    struct PreparedPhoto
    {
        QString path;
        QImage picture;
    };
    // Decodes a prepared photo for the tab (any thread; it reads the file).
    static PreparedPhoto preparedPhoto(const QString &path);

    explicit PhotoMakerViewCtrl(QWidget *parent = nullptr);

    // The prepared photos in frame order.
    QStringList getGifArray() const;
    int count() const;
    // Appends prepared photos while the list holds fewer than 20.
    void addPhotoByArray(const QList<PreparedPhoto> &photos);
    void removeItemsAtIndexes(QList<int> indexes);
    void setPreviewSize(QSizeF size);

    void startPreview();
    void stopPreview();
    bool isPreviewing() const;
    int previewIndex() const { return m_previewIndex; }
    // The picture the preview shows now.
    QImage previewPicture() const;
    QListWidget *browser() const { return m_browser; }
    // The delete badges on the selected photos, in row order.
    QList<QAbstractButton *> deleteBadges() const;

Q_SIGNALS:
    // The list became empty.
    void listEmptied();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void previewGif();
    void updateLook();
    void showPhoto(int index);
    void updateBadges();

    QListWidget *m_browser = nullptr;
    QLabel *m_tip = nullptr;
    QLabel *m_preview = nullptr;
    QTimer *m_timer = nullptr;
    QSize m_previewSize {320, 240};
    int m_previewIndex = -1;
    QImage m_shown;
    QList<QAbstractButton *> m_badges;
};
