#pragma once

#include <QDialog>
#include <QPointer>

class VRConvertionViewCtrl;

// The VR converter's modal window. Closing while a conversion runs asks first; closing stops and
// releases the conversion.
class VRConverter : public QDialog
{
    Q_OBJECT
public:
    explicit VRConverter(QWidget *parent = nullptr);
    ~VRConverter() override;

    VRConvertionViewCtrl *content() const { return m_content; }
    // Centred on the main window, run modally.
    int show();

    void reject() override;

private:
    VRConvertionViewCtrl *m_content = nullptr;
};
