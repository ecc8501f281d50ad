/*
 * Holds the form for a VR conversion and turns the model's numbered status into what the form
 * shows. Mode, headset and the two paths are gathered here and passed to the model only when
 * Convert is clicked. From then on onStatus and onProgress follow the model's signals, locking the
 * form under a mask while it works and freeing it at the end. The one button starts, cancels or
 * resumes according to the model's status at the click, and questions, file panels and warnings go
 * through m_prompts.
 */
#include "VRConvertionViewCtrl.h"

#include "Localizer.h"
#include "MGHoverButton.h"
#include "MGMessageBox.h"
#include "ThemeColor.h"
#include "UserDefaults.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

QString vrText(const char *english)
{
    return Localizer::string(QString::fromUtf8(english));
}

VRConvertionViewCtrl::Prompts defaultVRPrompts()
{
    VRConvertionViewCtrl::Prompts p;
    p.chooseInput = [](QWidget *parent) { return QFileDialog::getOpenFileName(parent, vrText("Load")); };
    p.chooseOutput = [](QWidget *parent, const QString &proposed) {
        // The panel's own overwrite question is switched off because clickConvert asks it, and
        // asks it for typed paths too.
        return QFileDialog::getSaveFileName(parent, vrText("Save to:"), proposed, QStringLiteral("MP4 (*.mp4)"),
                                            nullptr, QFileDialog::DontConfirmOverwrite);
    };
    p.ask = [](QWidget *parent, const QString &question, const QString &defaultButton, const QString &otherButton) {
        // The view is a part of a window, so the box is given the frame of the whole window and
        // not that of the view.
        return MGMessageBox::messageTitleDefaultButtonOtherButtonAdjustButtonSizeParentRect(
                   question, QString(), defaultButton, otherButton, true,
                   parent ? parent->window()->frameGeometry() : QRect())
            == MGMessageBox::DefaultButton;
    };
    p.warn = [](QWidget *parent, const QString &message, const QString &note) {
        MGMessageBox::messageTitleNoteDefaultButtonImageParentRect(
            message, QString(), note, vrText("Ok"), QImage(), parent ? parent->window()->frameGeometry() : QRect());
    };
    return p;
}

// The position in the list is the mode number handed to convertWithMode, so reordering the titles
// would change what each button converts to. The loop in the constructor counts six of them.
constexpr const char *kModeTitles[] = {"2D 180", "2D 360", "3D 180 LR", "3D 360 LR", "3D 180 TB", "3D 360 TB"};
// Numbered in the same way for the format. These names are shown as they stand, without
// translation.
constexpr const char *kHeadsetTitles[] = {"HTC Vive", "Oculus Rift", "Gear VR"};

} // namespace

VRConvertionViewCtrl::VRConvertionViewCtrl(QWidget *parent)
    : QWidget(parent)
    , m_prompts(defaultVRPrompts())
{
    auto *layout = new QVBoxLayout(this);
    m_settings = new QWidget(this);
    auto *settings = new QVBoxLayout(m_settings);
    settings->setContentsMargins(0, 0, 0, 0);

    auto *modeBox = new QGroupBox(vrText("Video Mode:"), m_settings);
    auto *modeGrid = new QGridLayout(modeBox);
    for (int tag = 0; tag < 6; ++tag) {
        auto *button = new QPushButton(vrText(kModeTitles[tag]), modeBox);
        button->setCheckable(true);
        // One mode per conversion, however the button is pressed: a screen reader toggles it
        // rather than clicking it, and the group keeps the choice single (and reads as radio buttons).
        button->setAutoExclusive(true);
        button->setAccessibleName(button->text());
        // Switching modes also sends toggled(false) from the button that loses its check; only the
        // one that gains it sets the mode.
        connect(button, &QPushButton::toggled, this, [this, tag](bool on) {
            if (on)
                setMode(tag);
        });
        // Two columns, filled row by row: tag 3, "3D 360 LR", goes to row 1, column 1.
        modeGrid->addWidget(button, tag / 2, tag % 2);
        m_modeButtons << button;
    }
    settings->addWidget(modeBox);

    auto *formatBox = new QGroupBox(vrText("Convert to:"), m_settings);
    auto *formatRow = new QHBoxLayout(formatBox);
    for (int tag = 0; tag < 3; ++tag) {
        auto *button = new QPushButton(QString::fromLatin1(kHeadsetTitles[tag]), formatBox);
        button->setCheckable(true);
        button->setAutoExclusive(true);
        button->setAccessibleName(button->text());
        connect(button, &QPushButton::toggled, this, [this, tag](bool on) {
            if (on)
                setFormat(tag);
        });
        formatRow->addWidget(button);
        m_formatButtons << button;
    }
    settings->addWidget(formatBox);

    auto *files = new QGridLayout;
    files->addWidget(new QLabel(vrText("Choose file:"), m_settings), 0, 0);
    m_input = new QLineEdit(m_settings);
    m_input->setAccessibleName(vrText("Choose file:"));
    // textEdited reports typing but not setText, so a path set by code skips onInputEdited and
    // loadInput has to enable Convert itself.
    connect(m_input, &QLineEdit::textEdited, this, &VRConvertionViewCtrl::onInputEdited);
    // Sent on Return and when the field loses focus, so a typed path is taken before a click
    // elsewhere that moves the focus.
    connect(m_input, &QLineEdit::editingFinished, this, &VRConvertionViewCtrl::takeTypedInput);
    files->addWidget(m_input, 0, 1);
    auto *load = new MGHoverButton(m_settings);
    load->setTitle(QStringLiteral("..."));
    load->setAccessibleName(vrText("Choose file:"));
    connect(load, &QAbstractButton::clicked, this, &VRConvertionViewCtrl::clickLoad);
    files->addWidget(load, 0, 2);
    files->addWidget(new QLabel(vrText("Save to:"), m_settings), 1, 0);
    m_output = new QLineEdit(m_settings);
    m_output->setAccessibleName(vrText("Save to:"));
    files->addWidget(m_output, 1, 1);
    auto *save = new MGHoverButton(m_settings);
    save->setTitle(QStringLiteral("..."));
    save->setAccessibleName(vrText("Save to:"));
    connect(save, &QAbstractButton::clicked, this, &VRConvertionViewCtrl::clickSave);
    files->addWidget(save, 1, 2);
    settings->addLayout(files);
    layout->addWidget(m_settings);

    m_tip = new QLabel(this);
    m_tip->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_tip);
    m_progress = new QProgressBar(this);
    m_progress->setRange(0, 1000);
    m_progress->setTextVisible(false);
    m_progress->setMaximumHeight(6);
    m_progress->setAccessibleName(vrText("Converting VR Video:"));
    m_progress->hide();
    layout->addWidget(m_progress);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    m_convert = new MGHoverButton(this);
    m_convert->setButtonDisplayType(5);
    setConvertTitle(vrText("Convert"));
    m_convert->setMinimumSize(110, 28);
    m_convert->setEnabled(false);
    connect(m_convert, &QAbstractButton::clicked, this, &VRConvertionViewCtrl::clickConvert);
    bottom->addWidget(m_convert);
    layout->addLayout(bottom);

    // Belongs to no layout; onStatus places it over the settings each time it is shown. The
    // background must be filled automatically for the half transparent palette colour to be
    // painted.
    m_mask = new QWidget(this);
    m_mask->setAutoFillBackground(true);
    QPalette look = m_mask->palette();
    look.setColor(QPalette::Window, QColor(128, 128, 128, 128));
    m_mask->setPalette(look);
    m_mask->hide();

    connect(&m_model, &VRConvertionModel::statusChanged, this, &VRConvertionViewCtrl::onStatus);
    connect(&m_model, &VRConvertionModel::progressChanged, this, &VRConvertionViewCtrl::onProgress);
    // Refusals that come as a signal get the same warning as the codes clickConvert receives
    // directly. The prompts are looked up at the moment of the call, so a set given later to
    // setPrompts is used.
    connect(&m_model, &VRConvertionModel::convertRefused, this,
            [this](int code) { m_prompts.warn(this, vrText("Convert failed"), VRConvertionModel::errMsg(code)); });
    // Start with "2D 360" for "HTC Vive". This comes after the buttons are made, so that the
    // choice is visible as well as stored.
    setMode(1);
    setFormat(0);
}

VRConvertionViewCtrl::~VRConvertionViewCtrl()
{
    // The input field loses its focus as it goes, after this part of the view is gone.
    m_input->disconnect(this);
}

void VRConvertionViewCtrl::setPrompts(Prompts prompts)
{
    m_prompts = std::move(prompts);
}

// Checking the button sends toggled, which calls back here with the same number; the second
// setChecked changes nothing, and the round ends. A number outside the list finds no button and
// checks none.
void VRConvertionViewCtrl::setMode(int mode)
{
    m_mode = mode;
    // Checking one button of the group unchecks the others.
    if (QAbstractButton *button = m_modeButtons.value(mode))
        button->setChecked(true);
}

void VRConvertionViewCtrl::setFormat(int format)
{
    m_format = format;
    if (QAbstractButton *button = m_formatButtons.value(format))
        button->setChecked(true);
}

void VRConvertionViewCtrl::clickLoad()
{
    const QString path = m_prompts.chooseInput(this);
    if (path.isEmpty())
        return;
    loadInput(path);
}

// Takes the path without looking at the file. An output is proposed only when a default folder is
// known; otherwise the output field keeps its text.
void VRConvertionViewCtrl::loadInput(const QString &path)
{
    m_input->setText(path);
    const QString dir = VRConvertionModel::userDefaultOutputDir();
    if (!dir.trimmed().isEmpty()) {
        // Remembered so that takeTypedInput can tell a proposal from a path that the person chose.
        m_proposedOutput = VRConvertionModel::rename(dir, path);
        m_output->setText(m_proposedOutput);
    }
    m_convert->setEnabled(true);
}

void VRConvertionViewCtrl::onInputEdited(const QString &text)
{
    // Convert says why a path it cannot take is refused; a blank field has nothing to convert.
    m_convert->setEnabled(!text.trimmed().isEmpty());
}

void VRConvertionViewCtrl::takeTypedInput()
{
    // A pasted path may come as a file URL, with a home folder's tilde, or with white space around it.
    QString path = m_input->text().trimmed();
    if (path.startsWith(QLatin1String("file://")))
        path = QUrl(path).toLocalFile();
    else if (path == QLatin1String("~") || path.startsWith(QLatin1String("~/")))
        path = QDir::homePath() + path.mid(1);
    // A folder or a path that does not exist is left in the field just as it was typed.
    if (!QFileInfo(path).isFile())
        return; // Convert says so
    // Taken as a picked file, except that an output the person chose is kept.
    const QString output = m_output->text().trimmed();
    // A blank output, or one still equal to the last proposal, may be replaced by a new one for
    // this input. Any other text has been changed by hand, and then only the input field is
    // tidied.
    if (output.isEmpty() || output == m_proposedOutput)
        loadInput(path);
    else
        m_input->setText(path);
}

void VRConvertionViewCtrl::setOutputPath(const QString &path)
{
    m_output->setText(path);
}

// Also called by clickConvert when an existing file is not to be replaced.
void VRConvertionViewCtrl::clickSave()
{
    QString chosen = m_prompts.chooseOutput(this, m_output->text());
    if (chosen.isEmpty())
        return;
    // Other suffixes are kept and added to: "a.mov" becomes "a.mov.mp4", while "a.MP4" passes as
    // it is.
    if (QFileInfo(chosen).suffix().compare(QLatin1String("mp4"), Qt::CaseInsensitive) != 0)
        chosen += QStringLiteral(".mp4");
    m_output->setText(chosen);
    // Only the folder is stored, not the file name.
    UserDefaults::standard().setValue(VRConvertionModel::kOutputPathKey, QFileInfo(chosen).absolutePath());
}

// Acts on the model's status: 0, 5, 6 and 7 allow a new start, 3 is running and may be cancelled,
// 4 is paused and goes on. In the remaining states a click does nothing.
void VRConvertionViewCtrl::clickConvert()
{
    switch (m_model.statu()) {
    case 0:
    case 5:
    case 6:
    case 7: {
        const QString output = m_output->text();
        // Here the default button is "Cancel", so true means that the file is to be kept. The save
        // panel then opens for another name, and Convert must be clicked again.
        if (QFileInfo::exists(output)
            && m_prompts.ask(this,
                             QStringLiteral("%1 %2").arg(output, vrText("already exists. Do you want to replace it?")),
                             vrText("Cancel"), vrText("Replace"))) {
            clickSave();
            return;
        }
        const int code = m_model.convertWithMode(m_mode, m_format, m_input->text(), output);
        if (code != VRConvertionModel::Started)
            m_prompts.warn(this, vrText("Convert failed"), VRConvertionModel::errMsg(code));
        break;
    }
    case 3:
        // Held while the question is open; one of the two branches below must follow, or the
        // conversion would stay paused.
        m_model.pause();
        if (m_prompts.ask(this, vrText("Are you sure you want to cancel converting?"), vrText("Yes"), vrText("No")))
            m_model.cancel();
        else
            m_model.resume();
        break;
    case 4:
        m_model.resume();
        break;
    default:
        break;
    }
}

// isHidden tells whether the mask itself was hidden, so the answer is right even while the window
// is not on screen, when isVisible would be false.
bool VRConvertionViewCtrl::isMasked() const
{
    return !m_mask->isHidden();
}

// Status 2 locks the form and disables the button, 3 gives the button back as Cancel, and 5, 6 and
// 7 end the run. Other values, the paused 4 among them, leave the view as it is.
void VRConvertionViewCtrl::onStatus(int statu)
{
    const auto unmask = [this] {
        m_mask->hide();
        m_settings->setEnabled(true);
    };
    switch (statu) {
    case 2:
        m_tip->setText(vrText("Waiting for converting…"));
        m_convert->setEnabled(false);
        m_progress->setValue(0);
        m_progress->show();
        m_settings->setEnabled(false);
        // The mask and the settings are children of the same widget, so one's geometry fits the
        // other without conversion.
        m_mask->setGeometry(m_settings->geometry());
        m_mask->raise();
        m_mask->show();
        break;
    case 3:
        m_tip->setText(vrText("Converting to VR video:"));
        m_convert->setEnabled(true);
        setConvertTitle(vrText("Cancel"));
        break;
    case 5:
    case 6:
    case 7:
        // 5 is a cancel and 6 a failure; what remains is 7, a success, where a note from the model
        // takes the place of the usual text.
        m_tip->setText(statu == 5                           ? vrText("Convert Canceled")
                           : statu == 6                     ? vrText("Convert failed")
                           : m_model.resultNote().isEmpty() ? vrText("Convert successfully") + QStringLiteral("!")
                                                            : Localizer::string(m_model.resultNote()));
        m_convert->setEnabled(true);
        setConvertTitle(vrText("Convert"));
        m_progress->setValue(0);
        m_progress->hide();
        unmask();
        break;
    default:
        break;
    }
}

void VRConvertionViewCtrl::setConvertTitle(const QString &title)
{
    // A screen reader names the button by what it does now, as it reads.
    m_convert->setTitle(title);
    m_convert->setAccessibleName(title);
}

// The bar takes a clamped value in thousandths, so 25 gives 250 and anything from 100 up gives
// 1000. The tip shows the number unclamped and replaces the text that status 3 put there.
void VRConvertionViewCtrl::onProgress(int percent)
{
    const float fraction = percent < 1 ? 0.0f : percent < 100 ? float(percent) / 100.0f : 1.0f;
    m_progress->setValue(int(fraction * 1000));
    m_tip->setText(vrText("Converting VR Video:") + QStringLiteral("%1%").arg(percent));
}
