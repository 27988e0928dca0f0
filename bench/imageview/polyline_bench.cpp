// A 10,000-point free line: body move, its redraw painted by a view, and hit tests, against the 16 ms of one
// frame at 60 Hz.
#include "image_ctrl_scene.h"
#include "median.h"
#include "od_anyline.h"
#include "shape_operator.h"
#include "shaper_layer.h"

#include <QApplication>
#include <QGraphicsView>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr int kPoints = 10000;
constexpr double kFrameMs = 16.0;

struct PolylineScene {
    ImageCtrlScene scene;
    QGraphicsView view { &scene };
    ODAnyLine* line = nullptr;

    PolylineScene()
    {
        scene.CreateLayers();
        QVector<double> xy;
        xy.reserve(2 * kPoints);
        for (int i = 0; i < kPoints; ++i) {
            const double t = i * 0.01;
            xy.append(100 + 0.2 * i);
            xy.append(500 + 300 * std::sin(t));
        }
        ShaperLayer* layer = scene.GetActiveLayer();
        const long id = layer->shapeOperator()->DrawAnyLine(xy, 1, Qt::blue, QColor(0, 0, 0, 0), 1);
        line = static_cast<ODAnyLine*>(layer->findShape(id));
        // The whole line in sight, as while it is dragged.
        view.resize(1280, 720);
        view.fitInView(QRectF(0, 0, 2300, 1000), Qt::KeepAspectRatio);
        view.show();
        QApplication::processEvents();
    }

    // One frame of a body drag: the move, the redraw and its painting, and the hit tests of the next
    // pointer event.
    int frame(int step, bool paint)
    {
        line->MoveShape(QPointF(step % 2 ? 1 : -1, 0));
        line->ShowShape();
        line->ShowHandle();
        if (paint)
            view.viewport()->repaint();
        return line->HitTest(QPointF(1100, 500), false) + line->HitTest(QPointF(1100, 900), false)
            + line->HitTest(QPointF(3000, 3000), false) + line->HitTest(QPointF(100, 500), true);
    }
};

void BM_PolylineMoveAndHitTest(benchmark::State& state)
{
    PolylineScene s;
    int step = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(s.frame(step++, state.range(0) != 0));
}
BENCHMARK(BM_PolylineMoveAndHitTest)->ArgName("painted")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Median milliseconds of a frame, after a few frames that warm the caches.
double frameMs(PolylineScene& s, bool paint, int& hits)
{
    std::vector<double> ms;
    for (int i = 0; i < 35; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        hits += s.frame(i, paint);
        if (i >= 5)
            ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    return bench::median(ms);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    PolylineScene s;
    int hits = 0;
    const double bare = frameMs(s, false, hits);
    const double painted = frameMs(s, true, hits);
    std::printf("10,000-point polyline move + hit tests, not painted: %.2f ms / %.2f ms = %.3f (hits %d)\n", bare,
        kFrameMs, bare / kFrameMs, hits);
    std::printf("10,000-point polyline move + painted redraw + hit tests / 16 ms frame: %.2f ms / %.2f ms = %.3f "
                "(goal at most 1.00: %s)\n",
        painted, kFrameMs, painted / kFrameMs, painted <= kFrameMs ? "met" : "MISSED");
    return 0;
}
