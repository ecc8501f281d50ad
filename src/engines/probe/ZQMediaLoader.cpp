#include "ZQMediaLoader.h"

#include "MainThread.h"

#include "FFmpegMediaLoader.h"

namespace {

std::unique_ptr<ZQMediaLoader> &sharedLoader()
{
    static std::unique_ptr<ZQMediaLoader> loader;
    return loader;
}

} // namespace

ZQMediaLoader &ZQMediaLoader::defaultMediaLoader()
{
    auto &loader = sharedLoader();
    if (!loader) {
        loader = std::make_unique<FFmpegMediaLoader>();
        // Its worker thread must not run on among the process's statics, where what it uses may be
        // gone already: it is stopped while the application object goes.
        runWhenTheApplicationEnds([] { sharedLoader().reset(); });
    }
    return *loader;
}

void ZQMediaLoader::setDefaultMediaLoader(std::unique_ptr<ZQMediaLoader> loader)
{
    sharedLoader() = std::move(loader);
}

ZQMediaLoader::RequestId ZQMediaLoader::loadFiles(const QStringList &paths, int fastLoadType,
                                                  ZQMediaLoaderDelegate *delegate)
{
    QVariantList files;
    files.reserve(paths.size());
    for (const auto &p : paths)
        files << p;
    return loadFiles(files, fastLoadType, delegate);
}

IM_MediaItemList ZQMediaLoader::loadedItems(const QVariantMap &userInfo)
{
    return userInfo.value(ZQMediaLoaderKeys::LoadedItemsKey).value<IM_MediaItemList>();
}

QString ZQMediaLoader::pathOfFile(const QVariant &file)
{
    if (file.typeId() == QMetaType::QVariantMap)
        return file.toMap().value(ZQMediaLoaderKeys::PathKey).toString();
    return file.toString();
}

std::optional<QString> ZQMediaLoaderDelegate::mediaLoaderLoadPathForFile(ZQMediaLoader &, const QVariant &file,
                                                                         const QVariantMap &)
{
    return ZQMediaLoader::pathOfFile(file);
}
