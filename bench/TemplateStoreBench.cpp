// The program's start reading the user's templates: five Word templates, each with an
// 8 MB background picture, and the ten image styles. The start should read them and
// write only what it repaired, so an unchanged folder costs the reading alone.
// Runs in a private data folder on the disk of the temporary folder (TMPDIR), as the
// user's data folder is on a disk: fsync costs what it costs there.
#include "BenchMain.h"
#include "settings/UserDefaults.h"
#include "store/ExportTemplateStore.h"
#include "store/ImageExportTemplateStore.h"
#include "styles/ExportTemplateStyle.h"

#include <QRandomGenerator>

#include <benchmark/benchmark.h>

namespace {

constexpr int pictureCount = 5;
constexpr qsizetype pictureBytes = 8 * 1024 * 1024;

std::unique_ptr<ExportTemplateStore> startTemplates(UserDefaults &defaults)
{
    return std::make_unique<ExportTemplateStore>(ExportTemplateStyle::standard(), QStringLiteral("Standard"),
                                                 QStringList{QStringLiteral("Standard")}, defaults);
}

// The folder as a user who made five pictured templates leaves it.
void fillFolder(UserDefaults &defaults)
{
    const auto store = startTemplates(defaults);
    if (store->templates().size() > pictureCount)
        return;
    for (int i = 0; i < pictureCount; ++i) {
        // A picture file does not compress: random bytes, as its pixels are to the JSON.
        QByteArray picture(pictureBytes, Qt::Uninitialized);
        QRandomGenerator generator(quint32(i + 1));
        generator.fillRange(reinterpret_cast<quint32 *>(picture.data()), picture.size() / 4);
        ExportTemplateStyle style = ExportTemplateStyle::standard();
        style.background = PageBackground(PageBackground::Kind::image, QStringLiteral("FFFFFF"), picture,
                                          QStringLiteral("background-%1.jpg").arg(i));
        store->create(QStringLiteral("Pictured %1").arg(i), style);
    }
    ImageExportTemplateStore styles(defaults);
}

void startWithFivePicturedTemplates(benchmark::State &state)
{
    UserDefaults defaults;
    fillFolder(defaults);
    for (auto _ : state) {
        const auto templates = startTemplates(defaults);
        ImageExportTemplateStore styles(defaults);
        benchmark::DoNotOptimize(templates->templates().size() + styles.templates().size());
    }
    state.counters["template_files"] = double(startTemplates(defaults)->templates().size());
}
BENCHMARK(startWithFivePicturedTemplates)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    BenchMain::Setup setup;
    setup.privateHome = true;
    return BenchMain::run(argc, argv, setup);
}
