// Every shape kind on a real window, with grips on a few, saved for review.
#include "guitest/screenshot.h"
#include "image_ctrl_scene.h"
#include "od_shape.h"
#include "shape_operator.h"
#include "shaper_layer.h"

#include <QGraphicsView>
#include <QVector>
#include <gtest/gtest.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

// Only the saving of the picture is checked; whether the shapes look right is left to whoever
// views it. The coordinates spread the shapes over an 800 x 560 scene so that they can be told
// apart.
TEST(ShapesScreenshot, EveryKind)
{
    ImageCtrlScene scene;
    scene.CreateLayers();
    scene.setSceneRect(0, 0, 800, 560);
    scene.setBackgroundBrush(QColor(40, 40, 48));
    ShaperLayer* layer = scene.GetActiveLayer();
    ShapeOperator& op = *layer->shapeOperator();
    const QColor pen(0, 200, 255), fill(0, 255, 0, 40);
    // Each call that takes a stacking value gets the next number, so no two items share one.
    long z = 1;

    // OpenCV takes rows before columns, so 560 x 800 here matches the scene's 800 x 560. The disc
    // spans x 640 to 760 and y 410 to 530, inside the mask.
    cv::Mat mask(560, 800, CV_8UC1, cv::Scalar(0));
    cv::circle(mask, cv::Point(700, 470), 60, cv::Scalar(255), cv::FILLED);
    LyxImage region;
    region.Mat() = mask;
    op.DrawRegion(region, 0, 255, 80, 0, 110);

    // The gradient stays within a byte: the largest values are 2 * 119 = 238 and 2 * 89 = 178, so
    // the casts never wrap.
    cv::Mat picture(90, 120, CV_8UC3);
    for (int y = 0; y < picture.rows; ++y)
        for (int x = 0; x < picture.cols; ++x)
            picture.at<cv::Vec3b>(y, x) = cv::Vec3b(static_cast<uchar>(2 * x), static_cast<uchar>(2 * y), 200);
    LyxImage image;
    image.Mat() = picture;
    LyxPoint corner(640, 30);
    const long pictureId = op.DrawImage(image, corner, z++, pen, fill, 1);

    op.DrawPoint(60, 60, 8, z++, pen, fill, 1);
    op.DrawLine(110, 40, 230, 100, z++, pen, fill, 2);
    op.DrawArrowLine(260, 40, 380, 100, z++, Qt::yellow, fill, 2);
    const long rect = op.DrawRect(420, 30, 580, 120, z++, pen, fill, 1);
    op.DrawRectEx(40, 160, 200, 260, SEARCH_TOP_DOWN, 6, z++, Qt::magenta, fill, 1);
    const long rect2 = op.DrawRect2(320, 210, 160, 70, 25, z++, pen, fill, 1);
    op.DrawRect2Ex(530, 210, 150, 60, 330, SEARCH_LEFT_RIGHT, 5, z++, Qt::magenta, fill, 1);
    op.DrawCircle(100, 380, 60, z++, pen, fill, 2);
    const long ellipse = op.DrawEllipse(280, 380, 90, 40, 30, z++, pen, fill, 1);
    op.DrawArc(450, 380, 60, 30, 240, z++, Qt::yellow, QColor(255, 255, 0, 40), 2);
    op.DrawAnnular(620, 330, 40, 80, 10, -200, SEARCH_OUTWARD, 7, z++, pen, fill, 1);
    QVector<double> polygon { 40, 470, 120, 450, 170, 520, 90, 540, 30, 520 };
    const long polygonId = op.DrawPolygon(polygon, z++, pen, fill, 1);
    QVector<double> open { 200, 470, 230, 500, 260, 460, 290, 520, 320, 480 };
    op.DrawAnyLine(open, z++, Qt::green, QColor(0, 0, 0, 0), 2);
    QVector<double> closed { 360, 460, 420, 450, 450, 500, 400, 540, 350, 510 };
    op.DrawClosedAnyLine(closed, z++, Qt::green, QColor(0, 255, 0, 30), 2);
    QFont font("DejaVu Sans", 14);
    op.DrawText(480, 470, "text item", font, z++, Qt::white, fill, 1);

    // ShowShapeHandle goes through the layer's selection, while ShowHandle asks the shape itself.
    // The second loop makes sure that the four shapes end up with grips, whatever the selection
    // did between calls.
    for (long id : { rect, rect2, ellipse, polygonId, pictureId })
        layer->ShowShapeHandle(id);
    for (long id : { rect, rect2, ellipse, polygonId })
        layer->findShape(id)->ShowHandle();
    scene.update();

    // The view is 20 pixels larger than the scene each way, so the whole scene fits without scroll
    // bars.
    QGraphicsView view(&scene);
    view.resize(820, 580);
    EXPECT_FALSE(lyx::guitest::saveScreenshot(view, "imageview_shapes").isEmpty());
}
