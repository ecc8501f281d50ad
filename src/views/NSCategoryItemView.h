#pragma once

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

// A category row of a source list: icon and label, a highlight background when selected, a turning
// busy badge and a count badge that pulses when its number changes.
class NSCategoryItemView : public QWidget
{
    Q_OBJECT
public:
    explicit NSCategoryItemView(QWidget *parent = nullptr);
    NSCategoryItemView(const QString &label, QWidget *parent = nullptr);
    ~NSCategoryItemView() override;

    QString label() const { return label_; }
    void setLabel(const QString &label);
    bool selected() const { return selected_; }
    void setSelected(bool selected);
    QImage icon4Normal() const { return icon4Normal_; }
    void setIcon4Normal(const QImage &icon) { icon4Normal_ = icon; }
    QImage icon4Selected() const { return icon4Selected_; }
    void setIcon4Selected(const QImage &icon) { icon4Selected_ = icon; }
    // Yellow (Qt::yellow) marks the count as disabled.
    QColor recordBackgroundColor() const { return recordBackgroundColor_; }
    void setRecordBackgroundColor(const QColor &color);

    // 0 hides the count badge; above 999 it shows "...".
    void setNumber(int number);
    QString numberText() const { return numberText_; }
    bool isNumberShown() const { return !numberText_.isEmpty(); }
    void showRotationAnimation(bool show);
    bool isRotationShown() const { return rotationShown_; }
    // The count badge's picture for the present state.
    QImage recordNumberBgImage() const;
    QString recordNumberBgImageName() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString label_;
    bool selected_ = false;
    QImage icon4Normal_, icon4Selected_;
    QColor recordBackgroundColor_;
    QString numberText_;
    bool rotationShown_ = false;
    qreal rotation_ = 0;
    qreal countFontSize_ = 12;
    QPointer<QVariantAnimation> rotationAnimation_;
    QPointer<QVariantAnimation> pulse_;
};
