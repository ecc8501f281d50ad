#pragma once

#include "MediaImportFrontEnd.h"
#include "ZQMediaLoaderDelegate.h"

#include <QObject>

// The plainest import front end: it hands the given paths to the shared media loader and reports
// what loaded, without panels or progress. The list uses it until the application installs its
// import window; requests that need a panel (types other than 0) end at once with nothing loaded.
class DirectMediaImportFrontEnd : public MediaImportFrontEnd, public ZQMediaLoaderDelegate
{
public:
    void runSheet(int importType, const QVariantList &files) override;

    void mediaLoaderDidStartLoad(ZQMediaLoader &loader, const QVariantMap &userInfo) override;
    void mediaLoaderDidEndLoad(ZQMediaLoader &loader, const QVariantMap &userInfo) override;

private:
    QVariantList m_files;
    QObject m_context; // late reports die with the front end
};
