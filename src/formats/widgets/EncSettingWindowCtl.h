#pragma once

#include "EncSettingSheet.h"
#include "EncSettingSheetModel.h"
#include "ObserverToken.h"
#include "ProfileLevelWndCtl.h"
#include "QuestionMaskWndCtl.h"

#include <QDialog>
#include <QPointer>

#include <array>

class KPXBox;
class MGCheckButton;
class MGHoverButton;
class MGPullDownButton;
class QLabel;
class QLineEdit;

// The encoding-settings sheet: the modal window in which the user edits one output format's
// encoding parameters and either applies them ("OK") or stores them as a custom format ("Create" for
// a catalogue format, "Save" for a custom one). It works on its own copy of the record; what the
// choices do to it is EncSettingSheetModel's, this window draws the model and passes the user's
// actions on.
//
// runModal() runs the window modally (exec) and answers kConfirmCode (-1000) for "OK", "Create"/"Save"
// and the close box, kCancelCode (-1001) for "Cancel" and Escape. Tests drive it from a timer
// started before runModal(), through the controls or the click operations below.
class EncSettingWindowCtl : public QDialog, public EncSettingSheet
{
    Q_OBJECT
public:
    static constexpr int kCancelCode = -1001;
    // The user default that says the help window has been shown once.
    static constexpr const char *kSettingTipPopedKey = "settingTipPoped";

    explicit EncSettingWindowCtl(QWidget *parent = nullptr);
    ~EncSettingWindowCtl() override;

    // EncSettingSheet
    void setCreating(bool creating) override { m_creating = creating; }
    void setFormatItem(const FormatItemPtr &format, const tagEncodeParamEx &param) override;
    int runModal() override;
    bool hasCustomInput() const override { return m_hasCustomInput; }
    QString title() const override;
    const tagEncodeParamEx &encodeParam() const override { return m_model.encodeParam(); }
    void setNameCheck(NameCheck check) override { m_nameCheck = std::move(check); }

    FormatItemPtr curFormatItem() const { return m_model.formatItem(); }
    const EncSettingSheetModel &model() const { return m_model; }

    // The buttons' operations.
    void clickBtnQuality(int tag);
    void clickBtnDefault();
    void clickEnableAudioBtn();
    void clickBtnAdvanced();
    void clickBtnCancel();
    void clickBtnOK();
    void clickCustom();
    void clickQuestion();

    // Controls, for tests and the gallery.
    QLineEdit *titleField() const { return m_edtTitle; }
    MGPullDownButton *popUp(EncSettingSheetModel::List list) const { return m_popUps[std::size_t(list)]; }
    MGPullDownButton *profilePopUp() const { return m_pdbProfile; }
    MGPullDownButton *levelPopUp() const { return m_pdbLevel; }
    // The custom input fields (0 width, 1 height, 2 frame rate, 3 video bit rate, 4 audio bit rate).
    QLineEdit *customField(int index) const { return m_fields[std::size_t(index)]; }
    MGHoverButton *qualityButton(int tag) const { return m_quality[std::size_t(tag)]; }
    MGHoverButton *createButton() const { return m_btnCreateCustom; }
    MGHoverButton *okButton() const { return m_btnOK; }
    MGHoverButton *cancelButton() const { return m_btnCancel; }
    MGHoverButton *defaultButton() const { return m_btnDefault; }
    MGHoverButton *questionButton() const { return m_btnQuestion; }
    MGCheckButton *enableAudioButton() const { return m_enableAudio; }
    KPXBox *videoBox() const { return m_boxVideo; }
    KPXBox *audioBox() const { return m_boxAudio; }
    KPXBox *qualityBox() const { return m_boxQuality; }
    QuestionMaskWndCtl *helpWindow() const { return m_help; }
    ProfileLevelWndCtl *profileLevelWindow() const { return m_profileLevel; }

    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void buildControls();
    void applyTheme();
    // Draws the model: pop-up items and selections, boxes, rows, sizes.
    void refresh();
    void fillPopUp(EncSettingSheetModel::List list);
    void choose(EncSettingSheetModel::List list, const QString &title);
    void setSegmentButton(MGHoverButton &button, bool selected);
    void fieldEdited(int index, const QString &text);
    void fieldFinished(int index);
    void finish(int code);
    void popFirstUseHelp();

    EncSettingSheetModel m_model;
    NameCheck m_nameCheck;
    bool m_hasCustomInput = false;
    bool m_creating = true;
    bool m_refreshing = false;

    QLineEdit *m_edtTitle = nullptr;
    QLabel *m_lblTitle = nullptr;
    KPXBox *m_boxTitle = nullptr;
    KPXBox *m_boxQuality = nullptr;
    KPXBox *m_boxVideo = nullptr;
    KPXBox *m_boxAudio = nullptr;
    QWidget *m_bottomBox = nullptr;
    std::array<MGHoverButton *, 3> m_quality {};
    std::array<MGPullDownButton *, EncSettingSheetModel::kListCount> m_popUps {};
    std::array<QLabel *, EncSettingSheetModel::kListCount> m_rowLabels {};
    QLabel *m_lblProfile = nullptr;
    QLabel *m_lblLevel = nullptr;
    MGPullDownButton *m_pdbProfile = nullptr;
    MGPullDownButton *m_pdbLevel = nullptr;
    QWidget *m_profileRow = nullptr;
    std::array<QLineEdit *, 5> m_fields {};
    std::array<QLabel *, 4> m_fieldLabels {};
    std::array<QWidget *, 4> m_boxes {};
    MGHoverButton *m_btnDefault = nullptr;
    MGHoverButton *m_btnCreateCustom = nullptr;
    MGHoverButton *m_btnCancel = nullptr;
    MGHoverButton *m_btnOK = nullptr;
    MGHoverButton *m_btnQuestion = nullptr;
    MGHoverButton *m_btnVEncAdvanced = nullptr;
    MGCheckButton *m_enableAudio = nullptr;
    QPointer<QuestionMaskWndCtl> m_help;
    QPointer<ProfileLevelWndCtl> m_profileLevel;
    ObserverToken m_themeObserver;
};
