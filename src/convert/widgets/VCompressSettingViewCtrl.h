#pragma once

#include "ObserverToken.h"
#include "VCompressSettingModel.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QSlider;

// The compression settings view in its dialog style: the output size (a slider between the item's
// smallest and largest size, and a field for typing it in the unit shown), the resulting bit rate and
// quality, and the output resolution. Its state is a VCompressSettingModel; the view only shows it and
// passes the user's changes on.
class VCompressSettingViewCtrl : public QWidget
{
    Q_OBJECT
public:
    // Style 0 is the dialog's (the only one here).
    explicit VCompressSettingViewCtrl(int style = 0, QWidget *parent = nullptr);

    void setMediaItem(IM_MediaItemPtr item);
    IM_MediaItemPtr mediaItem() const { return m_model.mediaItem(); }
    void setCompressParam(const QVariantMap &param);
    QVariantMap compressParam() const { return m_model.compressParam(); }
    void resetAll();
    // Takes what is typed in the size field, as leaving the field does (an OK button calls it first).
    void endEditing();

    const VCompressSettingModel &model() const { return m_model; }
    int style() const { return m_style; }

    QLineEdit *sizeField() const { return m_sizeField; }
    QLabel *unitLabel() const { return m_unit; }
    QSlider *slider() const { return m_slider; }
    QLabel *qualityLabel() const { return m_quality; }
    QLabel *bitRateLabel() const { return m_bitRate; }
    QComboBox *resolutionList() const { return m_resolution; }

private:
    // Shows the model's state in every control except the one the user is moving.
    void flush(const QWidget *leave = nullptr);
    void applyTheme();

    VCompressSettingModel m_model;
    int m_style = 0;
    bool m_flushing = false;
    QLineEdit *m_sizeField = nullptr;
    QLabel *m_unit = nullptr;
    QSlider *m_slider = nullptr;
    QLabel *m_quality = nullptr;
    QLabel *m_bitRate = nullptr;
    QComboBox *m_resolution = nullptr;
    QList<QLabel *> m_captions;
    ObserverToken m_themeObserver;
};
