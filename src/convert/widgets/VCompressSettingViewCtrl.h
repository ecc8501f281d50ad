#pragma once

#include "ObserverToken.h"
#include "VCompressSettingModel.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class MGHoverButton;
class QComboBox;
class QLabel;
class QLineEdit;
class QSlider;

// The compression settings view: the output size (a slider between the item's smallest and largest
// size, step buttons, and a field for typing it in the unit shown), the resulting bit rate and
// quality, the output resolution, and a Preview button with its help. Style 1 (the video compressor's
// window) also shows the reduction and the output format list; style 0 (the conversion list's
// dialog) hides both. Its state is a VCompressSettingModel; the view only shows it and passes the
// user's changes on.
class VCompressSettingViewCtrl : public QWidget
{
    Q_OBJECT
public:
    // Converts and plays a short section of the item with the settings, modal over window. Installed
    // by the application (the Preview button is hidden without one).
    using PreviewHook = std::function<void(QWidget *window, const IM_MediaItemPtr &item, const QVariantMap &settings)>;
    static void setPreviewHook(PreviewHook hook);
    static bool hasPreviewHook();

    explicit VCompressSettingViewCtrl(int style = 0, QWidget *parent = nullptr);
    ~VCompressSettingViewCtrl() override;

    void setMediaItem(IM_MediaItemPtr item);
    IM_MediaItemPtr mediaItem() const { return m_model.mediaItem(); }
    void setCompressParam(const QVariantMap &param);
    QVariantMap compressParam() const { return m_model.compressParam(); }
    void resetAll();
    // Everything back to its defaults except the format chosen (after that choice changed the item).
    void resetNewFormat();
    // Takes what is typed in the size field, as leaving the field does (an OK button calls it first).
    void endEditing();
    // The step buttons: true for the increase button.
    void clickChangeFileSize(bool increase);
    void clickPreview();
    void clickBtnQuestion();

    // The format chosen in the format list (style 1), -1 without one.
    int selectedFormatID() const;

    const VCompressSettingModel &model() const { return m_model; }
    int style() const { return m_style; }

    QLineEdit *sizeField() const { return m_sizeField; }
    // Where a typed size was moved to when it lay outside the bounds, or why a video already at its
    // smallest size takes no other; empty otherwise.
    QLabel *boundNote() const { return m_boundNote; }
    QLabel *unitLabel() const { return m_unit; }
    QSlider *slider() const { return m_slider; }
    QLabel *qualityLabel() const { return m_quality; }
    QLabel *bitRateLabel() const { return m_bitRate; }
    QLabel *reductionLabel() const { return m_reduction; }
    QComboBox *resolutionList() const { return m_resolution; }
    QComboBox *formatList() const { return m_formats; }
    MGHoverButton *increaseButton() const { return m_increase; }
    MGHoverButton *decreaseButton() const { return m_decrease; }
    MGHoverButton *previewButton() const { return m_preview; }
    MGHoverButton *questionButton() const { return m_question; }
    // The help popover while it is open.
    QWidget *helpPopover() const { return m_popover; }

Q_SIGNALS:
    // The format list's choice changed (by the user, or preselected for a new item).
    void formatDidChange();
    // Before the preview starts.
    void didClickPreview();

private:
    // Shows the model's state in every control except the one the user is moving.
    void flush(const QWidget *leave = nullptr);
    void setBoundNote(const QString &note);
    // The size in force as the field and its unit show it ("1.4 MB").
    QString shownSize() const;
    void applyTheme();
    void setupFormatPDB();
    void initFormatPDB();

    VCompressSettingModel m_model;
    int m_style = 0;
    bool m_flushing = false;
    QLineEdit *m_sizeField = nullptr;
    QLabel *m_boundNote = nullptr;
    QLabel *m_unit = nullptr;
    QSlider *m_slider = nullptr;
    QLabel *m_quality = nullptr;
    QLabel *m_bitRate = nullptr;
    QLabel *m_reduction = nullptr;
    QComboBox *m_resolution = nullptr;
    QComboBox *m_formats = nullptr;
    MGHoverButton *m_increase = nullptr;
    MGHoverButton *m_decrease = nullptr;
    MGHoverButton *m_preview = nullptr;
    MGHoverButton *m_question = nullptr;
    QPointer<QWidget> m_popover;
    QList<QLabel *> m_captions;
    QList<QLabel *> m_styleOneOnly;
    ObserverToken m_themeObserver;
};
