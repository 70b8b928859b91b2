// Start of the launcher's window to its first painted frame: loading the
// configuration, reading every value and picture, laying out the tabs and
// tasks, rendering every back buffer and state picture, and the first paint.
// The goals: under 150 ms with the sample configuration (and with six tabs of
// six tasks, the most the launcher shows), under 300 ms with a file of 20
// tabs of 12 tasks with pictures, of which the launcher reads its six by six.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include "hearthdesk/config/ConfigDocument.h"
#include "hearthdesk/ui/TrellisDlg.h"

namespace {

QString Image(const char* name) {
    return QStringLiteral(HEARTHDESK_IMAGES "/") + QLatin1String(name);
}

// The sample configuration, its pictures named where they are in the source
// tree rather than beside the program.
QByteArray SampleConfiguration() {
    QFile file(QStringLiteral(HEARTHDESK_DATA "/Hearthdesk.xml"));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return file.readAll().replace(">Images/", ">" HEARTHDESK_IMAGES "/");
}

// tabs tabs of tasks tasks, each with its pictures, and every window picture.
QByteArray GridConfiguration(int tabs, int tasks) {
    const char* taskIcons[] = {"task_folder.png", "task_shared.png", "task_terminal.png",
                               "task_music.png",  "task_video.png",  "task_photos.png"};
    QString main =
        QStringLiteral(
            "<Background>%1</Background><Label>Bench</Label>"
            "<TabBackground>%2</TabBackground><TabSelected>%3</TabSelected>"
            "<TabMouseOver>%4</TabMouseOver><TaskMouseOver>%5</TaskMouseOver>"
            "<Caption>%6</Caption><CloseButton>%7</CloseButton>"
            "<MinimizeButton>%8</MinimizeButton><OrlaIcon>%9</OrlaIcon>")
            .arg(Image("background.png"), Image("tab_background.png"), Image("tab_selected.png"),
                 Image("tab_mouseover.png"), Image("task_mouseover.png"), Image("caption.png"),
                 Image("close.png"), Image("minimize.png"), Image("hearth_icon.png"));
    main +=
        QStringLiteral("<FooterBackground>%1</FooterBackground><FooterTitle>Footer</FooterTitle>")
            .arg(Image("footer.png"));
    for (int t = 1; t <= tabs; ++t) {
        main +=
            QStringLiteral("<Tab%1><Label>Tab %1</Label><IconUp>%2</IconUp><IconDown>%3</IconDown>")
                .arg(t)
                .arg(Image("tab_files_up.png"), Image("tab_files_down.png"));
        for (int k = 1; k <= tasks; ++k) {
            main += QStringLiteral(
                        "<Task%1><Label>Task %1</Label><Description>Task %1 of tab %2, "
                        "with a description</Description><Command>true</Command>"
                        "<Icon>%3</Icon></Task%1>")
                        .arg(k)
                        .arg(t)
                        .arg(Image(taskIcons[(k - 1) % 6]));
        }
        main += QStringLiteral("</Tab%1>").arg(t);
    }
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<HearthdeskConfiguration><Main>" +
           main.toUtf8() + "</Main></HearthdeskConfiguration>\n";
}

// Notes the window's first paint.
class PaintWatch : public QObject {
public:
    bool painted = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            painted = true;
        }
        return QObject::eventFilter(watched, event);
    }
};

QString WriteConfiguration(const QTemporaryDir& dir, const QByteArray& bytes) {
    const QString path = dir.filePath("Hearthdesk.xml");
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
}

// One start, in seconds; negative when the configuration did not load.
double StartToFirstPaint(const QString& path) {
    QElapsedTimer timer;
    timer.start();
    static int argc = 1;
    static char name[] = "hearthdesk_startup_bench";
    static char* argv[] = {name, nullptr};
    // Made by the first start, as the program makes it before its window.
    static QApplication* application = new QApplication(argc, argv);
    Q_UNUSED(application);
    hearthdesk::ConfigDocument config;
    if (!config.LoadConfiguration(path)) {
        return -1;
    }
    hearthdesk::CTrellisDlg window(config);
    PaintWatch watch;
    window.installEventFilter(&watch);
    window.show();
    // The paint has finished once the event that carried it returns.
    while (!watch.painted) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    }
    const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    window.hide();
    return seconds;
}

void Measure(benchmark::State& state, const QByteArray& configuration) {
    QTemporaryDir dir;
    const QString path = WriteConfiguration(dir, configuration);
    for (auto _ : state) {
        const double seconds = StartToFirstPaint(path);
        if (seconds < 0) {
            state.SkipWithError("configuration did not load");
            return;
        }
        state.SetIterationTime(seconds);
    }
}

// The first start of the process, with the sample: the application object,
// the font database and every picture read for the first time.
void BM_FirstStartToFirstPaint(benchmark::State& state) {
    Measure(state, SampleConfiguration());
}
BENCHMARK(BM_FirstStartToFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// Later starts in the same process: the sample, six tabs of six tasks, and
// a file of 20 tabs of 12 tasks.
void BM_SampleStartToFirstPaint(benchmark::State& state) {
    Measure(state, SampleConfiguration());
}
BENCHMARK(BM_SampleStartToFirstPaint)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

void BM_StartToFirstPaint(benchmark::State& state) {
    Measure(state, GridConfiguration(6, 6));
}
BENCHMARK(BM_StartToFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_TwentyTabsOfTwelveStartToFirstPaint(benchmark::State& state) {
    Measure(state, GridConfiguration(20, 12));
}
BENCHMARK(BM_TwentyTabsOfTwelveStartToFirstPaint)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
