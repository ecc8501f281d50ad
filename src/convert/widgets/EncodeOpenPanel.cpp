/*
 * Builds a Qt file dialog for one existing file and adds a row with an encoding pop-up to its
 * layout. The entries are filled on the first opening or by an explicit fillEncodings call, and
 * the result reaches the caller through the finished signal.
 */
#include "EncodeOpenPanel.h"

#include "EncodingPopUpButton.h"
#include "Localizer.h"
#include "SubtitleDefaultEncoding.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>

EncodeOpenPanel::EncodeOpenPanel(QWidget *parent)
    : QFileDialog(parent)
{
    // The accessory row needs Qt's own dialog, since a native one has no widget layout to extend.
    setOption(QFileDialog::DontUseNativeDialog, true);
    setOption(QFileDialog::DontResolveSymlinks, true);
    setFileMode(QFileDialog::ExistingFile);
    setAcceptMode(QFileDialog::AcceptOpen);
    const QString load = Localizer::string(QStringLiteral("Load Subtitle"));
    setWindowTitle(load);
    setLabelText(QFileDialog::Accept, load);
    setLabelText(QFileDialog::FileName, load);

    // The encoding accessory: a right-aligned label and the encoding pop-up.
    auto *accessory = new QWidget(this);
    auto *row = new QHBoxLayout(accessory);
    row->setContentsMargins(0, 0, 0, 0);
    auto *label = new QLabel(Localizer::string(QStringLiteral("Encoding:")), accessory);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setFixedWidth(100);
    auto *encoding = new EncodingPopUpButton(accessory);
    encoding->setFixedWidth(250);
    label->setBuddy(encoding);
    row->addWidget(label);
    row->addWidget(encoding);
    row->addStretch();
    // Row index rowCount() is one past the last row, so the accessory lands below everything,
    // across all columns.
    if (auto *grid = qobject_cast<QGridLayout *>(layout()))
        grid->addWidget(accessory, grid->rowCount(), 0, 1, grid->columnCount());
    m_popBtnEncodeList = encoding;
}

void EncodeOpenPanel::fillEncodings()
{
    m_popBtnEncodeList->setEncodingEntries(SubtitleDefaultEncoding::menuEntries(
        SubtitleDefaultEncoding::defaultEncodingList(), SubtitleDefaultEncoding::current()));
}

void EncodeOpenPanel::beginSheetModalForWindow(QWidget *window, std::function<void(int result)> handler)
{
    // A filled pop-up is left alone, so an earlier selection survives reopening.
    if (m_popBtnEncodeList->count() == 0)
        fillEncodings();
    // Passing the flags keeps the panel a window; setParent(window) alone would embed it as a
    // plain child.
    setParent(window, windowFlags());
    setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    // Drops the handler of an earlier opening, which would otherwise run again beside the new one.
    disconnect(this, &QDialog::finished, this, nullptr);
    connect(this, &QDialog::finished, this, [handler = std::move(handler)](int result) {
        if (handler)
            handler(result);
    });
    open();
}
