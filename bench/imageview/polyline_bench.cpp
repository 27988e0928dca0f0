// A 10,000-point free line: body move with redraw and hit tests, against the 16 ms of one frame at 60 Hz.
#include "image_ctrl_scene.h"
#include "od_anyline.h"
#include "shape_operator.h"
#include "shaper_layer.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <cstdio>

namespace {

constexpr int kPoints = 10000;
constexpr double kFrameMs = 16.0;

struct PolylineScene {
    ImageCtrlScene scene;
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
    }

    // One frame of a body drag: the move, the redraw, and the hit tests of the next pointer event.
    int frame(int step)
    {
        line->MoveShape(QPointF(step % 2 ? 1 : -1, 0));
        line->ShowShape();
        line->ShowHandle();
        return line->HitTest(QPointF(1100, 500), false) + line->HitTest(QPointF(1100, 900), false)
            + line->HitTest(QPointF(3000, 3000), false) + line->HitTest(QPointF(100, 500), true);
    }
};

void BM_PolylineMoveAndHitTest(benchmark::State& state)
{
    PolylineScene s;
    int step = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(s.frame(step++));
}
BENCHMARK(BM_PolylineMoveAndHitTest)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    PolylineScene s;
    constexpr int rounds = 30;
    const auto t0 = std::chrono::steady_clock::now();
    int hits = 0;
    for (int i = 0; i < rounds; ++i)
        hits += s.frame(i);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() / rounds;
    std::printf("10,000-point polyline move + hit tests / 16 ms frame: %.2f ms / %.2f ms = %.3f (hits %d)\n", ms,
        kFrameMs, ms / kFrameMs, hits);
    return 0;
}
