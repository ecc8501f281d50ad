/*
 * Hands the requested files to the shared media loader and relays its start and end callbacks to
 * the delegate, turning file variants into paths. A request it cannot serve still ends in
 * importFileDidEnd, with empty lists.
 */
#include "DirectMediaImportFrontEnd.h"

#include "IM_Logger.h"
#include "ZQMediaLoader.h"

#include <QTimer>

void DirectMediaImportFrontEnd::runSheet(int importType, const QVariantList &files)
{
    if (importType != 0 || files.isEmpty()) {
        IM_Logger::info(
            QStringLiteral("DirectMediaImportFrontEnd: import type %1 needs the import window; nothing loaded")
                .arg(importType));
        // Reported later, like a real import, so the caller is never re-entered from its own request.
        QTimer::singleShot(0, &m_context, [this] {
            // The delegate is looked up when the timer fires, not when it is set; destroying
            // m_context first cancels the call.
            if (delegate())
                delegate()->importFileDidEnd(this, {}, {});
        });
        return;
    }
    // Stored before loading because the start callback builds its paths from m_files, not from its
    // arguments.
    m_files = files;
    ZQMediaLoader::defaultMediaLoader().loadFiles(files, ZQMediaLoader::LoadMediaFiles, this);
}

void DirectMediaImportFrontEnd::mediaLoaderDidStartLoad(ZQMediaLoader &, const QVariantMap &)
{
    QStringList paths;
    for (const QVariant &file : std::as_const(m_files))
        paths << ZQMediaLoader::pathOfFile(file);
    if (delegate())
        delegate()->mediaLoaderDidStartLoad(*this, paths);
}

void DirectMediaImportFrontEnd::mediaLoaderDidEndLoad(ZQMediaLoader &, const QVariantMap &userInfo)
{
    // Without a CancelItemsKey entry this list stays empty.
    QStringList cancelled;
    for (const QVariant &file : userInfo.value(ZQMediaLoaderKeys::CancelItemsKey).toList())
        cancelled << ZQMediaLoader::pathOfFile(file);
    if (delegate())
        delegate()->importFileDidEnd(this, ZQMediaLoader::loadedItems(userInfo), cancelled);
}
