// Converts image files the way the image converter does, without its window: the loader reads them,
// the names are made clash-free, the batch driver converts them on its worker queues. Prints the
// time and the images per second.
//
// Usage: bench_images <output folder> <type identifier> <quality 0..1> <size percent> <files...>

#include "IM_ImageItemCtrl.h"
#include "ImageConverterManager.h"
#include "ImageIOHelper.h"
#include "ImageOutputNaming.h"
#include "ZQImageLoader.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTextStream>

#include <cstdio>

namespace {

// Serves as delegate to both stages: the end of loading sets up and starts the batch, and the end
// of the batch sets the exit code that app.exec() returns in main.
class BenchRun : public ZQImageLoaderDelegate, public ImageConverterManagerDelegate
{
public:
    BenchRun(QString folder, QString type, double quality, int percent)
        : m_folder(std::move(folder))
        , m_type(std::move(type))
        , m_quality(quality)
        , m_percent(percent)
    {
    }

    void mediaLoaderDidEndLoad(ZQImageLoader &, const ZQImageLoadResult &result) override
    {
        QList<IM_ImageItemCtrlPtr> items;
        for (const IM_ImageItemPtr &image : result.loadedItems) {
            auto item = IM_ImageItemCtrl::imageItemCtrl(image);
            item->setOutputFormat(m_type);
            // Read after the output format is set and then changed key by key, so options not
            // named here keep their values.
            QVariantMap opts = item->convertOpts();
            opts[IM_ImageItemCtrl::kQualityKey] = m_quality;
            opts[IM_ImageItemCtrl::kKeepOriginalSizeKey] = m_percent == 100;
            // Multiplies before dividing: 1920 at 50 percent gives 96000 / 100 = 960, while 50 /
            // 100 alone is 0 in whole numbers.
            opts[IM_ImageItemCtrl::kPixelWidthKey] = image->width() * m_percent / 100;
            opts[IM_ImageItemCtrl::kPixelHeightKey] = image->height() * m_percent / 100;
            item->setConvertOpts(opts);
            items << item;
        }
        // Starts the count with the files that could not be loaded; conversions that fail are
        // added at the end, so 2 unreadable files and 1 failed conversion give 3.
        m_failed = int(result.failedFiles.size());
        // The names must be settled before the batch starts, as the items carry them into the
        // conversion.
        ImageOutputNaming::autoRenameAllItem(items, items, m_folder, ImageIOHelper::preferredExtension(m_type));
        m_manager.setDelegate(this);
        if (!m_manager.startConvert(items))
            QCoreApplication::exit(1);
        m_items = items;
    }

    void imageConverterManagerDidFinishAllTasks() override
    {
        // Any status other than Converted counts as a failure. The exit code is 0 with no failures
        // at all and 2 otherwise; 1 is kept for a batch that did not start.
        for (const auto &item : std::as_const(m_items))
            m_failed += item->status() == IM_ImageItemCtrl::Converted ? 0 : 1;
        QCoreApplication::exit(m_failed == 0 ? 0 : 2);
    }

    int failed() const { return m_failed; }

private:
    QString m_folder;
    QString m_type;
    double m_quality;
    int m_percent;
    ImageConverterManager m_manager;
    QList<IM_ImageItemCtrlPtr> m_items;
    int m_failed = 0;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The program name is args[0], so six entries mean the four settings and at least one file.
    if (args.size() < 6) {
        std::fprintf(stderr, "usage: bench_images <folder> <type> <quality> <percent> <files...>\n");
        return 64;
    }
    QDir().mkpath(args[1]);
    // Declared before the loader, which reports to it, so it is destroyed after the loader.
    BenchRun run(args[1], args[2], args[3].toDouble(), args[4].toInt());
    ZQImageLoader loader;
    QElapsedTimer timer;
    timer.start();
    loader.loadFiles(args.mid(5), 1, &run);
    const int rc = app.exec();
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    // Counts the files named on the command line, including those that fail: 100 files in 4
    // seconds print 25.00 images/s.
    const int count = int(args.size() - 5);
    QTextStream(stdout) << QStringLiteral("%1 images in %2 s: %3 images/s, %4 failed\n")
                               .arg(count)
                               .arg(seconds, 0, 'f', 3)
                               .arg(count / seconds, 0, 'f', 2)
                               .arg(run.failed());
    return rc;
}
