#pragma once

#include <QStringList>
#include <QWidget>

class QLabel;
class QListWidget;
class QTimer;

// The "Photos to GIF" tab: up to 20 prepared photos in a reorderable thumbnail list (Delete removes
// the selected ones) and a preview that steps through them at the photo delay.
class PhotoMakerViewCtrl : public QWidget
{
    Q_OBJECT
public:
    explicit PhotoMakerViewCtrl(QWidget *parent = nullptr);

    // The prepared photos in frame order.
    QStringList getGifArray() const;
    int count() const;
    // Appends prepared photos while the list holds fewer than 20.
    void addPhotoByArray(const QStringList &paths);
    void removeItemsAtIndexes(QList<int> indexes);
    void setPreviewSize(QSizeF size);

    void startPreview();
    void stopPreview();
    bool isPreviewing() const;
    int previewIndex() const { return m_previewIndex; }
    QListWidget *browser() const { return m_browser; }

Q_SIGNALS:
    // The list became empty.
    void listEmptied();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void previewGif();
    void updateLook();
    void showPhoto(int index);

    QListWidget *m_browser = nullptr;
    QLabel *m_tip = nullptr;
    QLabel *m_preview = nullptr;
    QTimer *m_timer = nullptr;
    QSize m_previewSize {320, 240};
    int m_previewIndex = -1;
};
