#pragma once

#include <QDialog>
#include <QSize>
#include <QVariantMap>

class MGCheckButton;
class QLineEdit;
class QSlider;

// The quality sheet: the output quality (0..100 %), the output width and height, "Keep original size"
// and "Keep Aspect Radio", edited on a copy of the output options. exec() answers 1 for OK, 0 else.
// The keep-aspect choice is shared by every sheet for the life of the process.
class QualitySettingWndCtrl : public QDialog
{
    Q_OBJECT
public:
    explicit QualitySettingWndCtrl(QWidget *parent = nullptr);
    ~QualitySettingWndCtrl() override;

    void setMetadata(const QVariantMap &options);
    QVariantMap metadata() const { return m_metadata; }
    void setSrcPixelWidth(int width) { m_reference.setWidth(width); }
    void setSrcPixelHeight(int height) { m_reference.setHeight(height); }
    void setKeepOriginalSize(bool keep);
    bool keepOriginalSize() const { return m_keepOriginalSize; }
    static void setKeepAspectRatio(bool keep);
    static bool keepAspectRatio();
    // Keeps the shared keep-aspect choice, and puts it back (Cancel).
    void save();
    void restore();
    int runModal();

    // What the controls run.
    void sldChanged(int value);
    void qualityTextDidEndEditing();
    void widthTextDidEndEditing();
    void heightTextDidEndEditing();
    void clickAspectRadio(bool on);
    void clickOriginalSize(bool on);
    void clickBtnOK();
    void clickBtnCancel();

    QLineEdit *qualityField() const { return m_txtQuality; }
    QLineEdit *widthField() const { return m_txtWidth; }
    QLineEdit *heightField() const { return m_txtHeight; }
    QSlider *qualitySlider() const { return m_sldQuality; }

private:
    void flush(const QObject *sender);
    void setOutputSize(int width, int height);

    QVariantMap m_metadata;
    QSize m_reference;
    bool m_keepOriginalSize = false;
    bool m_savedKeepAspectRatio = false;
    QSlider *m_sldQuality = nullptr;
    QLineEdit *m_txtQuality = nullptr;
    QLineEdit *m_txtWidth = nullptr;
    QLineEdit *m_txtHeight = nullptr;
    MGCheckButton *m_ckbKeepAspectRatio = nullptr;
    MGCheckButton *m_ckbKeepOriginalSize = nullptr;
};
