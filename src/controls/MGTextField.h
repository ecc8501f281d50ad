#pragma once

#include "MGTextFieldCell.h"
#include "ObserverToken.h"

#include <QLineEdit>

// An editable text field with the skin's look: the field background from a skin slice, the text and
// caret in the theme's text colour, no focus ring (style 1, the default), the text centred vertically.
class MGTextField : public QLineEdit
{
    Q_OBJECT
public:
    explicit MGTextField(QWidget *parent = nullptr);

    MGTextFieldCell &cell() { return cell_; }
    const MGTextFieldCell &cell() const { return cell_; }
    // The cell's properties; each repaints.
    void setStyle(uint style);
    uint style() const { return cell_.style(); }
    void setDrawMode(int mode);
    void setImageName(const QString &sheet);
    void setNormalBGImageSliceName(const QString &name);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void applyColours();

    MGTextFieldCell cell_;
    ObserverToken themeObserver_;
};
