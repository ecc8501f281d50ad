#pragma once

#include <QImage>
#include <QString>

// Who opened the metadata editor for a conversion row hears of the row's new name and picture. A
// delegate that takes names says so (wantsShowName), because the editor then also renames the item.
class MetaDataInfoWndCtrlDelegate
{
public:
    virtual ~MetaDataInfoWndCtrlDelegate() = default;
    virtual bool wantsShowName() const { return false; }
    virtual void metaDataInfoCtrlShowNameDidChanged(const QString &name) { (void)name; }
    virtual bool wantsPicture() const { return false; }
    // A null image: the row's own thumbnail again.
    virtual void metaDataInfoCtrlId3PictureDidChanged(const QImage &picture) { (void)picture; }
    // OK was pressed: the tags are kept for the output, under the name the editor made of them.
    virtual void metaDataInfoCtrlDidKeep(const QString &name) { (void)name; }
};
