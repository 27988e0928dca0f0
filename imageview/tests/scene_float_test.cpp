// Scene drawing settings and the float area: defaults, the scale rule, overlay flag, buttons and signals.
#include "float_area.h"
#include "image_ctrl_scene.h"
#include "image_ctrl_view.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

// Checks the drawing settings a scene holds and the small button area that floats over the view.
// The scene tests set a value and read it back, without painting. The area is tried first on its
// own in a plain host widget, then as the child that a view brings along. There a click runs from
// the button to the area's signal and on to the view's signal, and the last test counts both ends
// of that path.
TEST(SceneSettings, NewSceneDefaults)
{
    ImageCtrlScene scene;
    EXPECT_EQ(scene.getPenColor(), QColor(0, 0, 255, 255));
    EXPECT_EQ(scene.getBrushColor(), QColor(0, 255, 0, 0));
    EXPECT_FLOAT_EQ(scene.getLineWidth(), 1.0f);
    EXPECT_EQ(scene.getCrossSize(), 5);
    EXPECT_EQ(scene.getFont().family(), "Times");
    EXPECT_EQ(scene.getFont().pointSize(), 18);
    EXPECT_DOUBLE_EQ(scene.getScale(), 1.0);
    // Starting from -1 proves that getViewSize writes both values, since a fresh scene answers
    // zero.
    double w = -1, h = -1;
    scene.getViewSize(w, h);
    EXPECT_EQ(std::make_pair(w, h), std::make_pair(0.0, 0.0));
    EXPECT_EQ(scene.GetDrawMode(), DRAW_SELECT);
    EXPECT_FALSE(scene.isOverlay());
    EXPECT_FALSE(scene.isStaticOverlay());
    EXPECT_TRUE(scene.isEnableMoveROI() && scene.isEnableMoveOverlay() && scene.isEnableMoveStaticOverlay());
}

TEST(SceneSettings, OnlyTheScaleIsCorrected)
{
    ImageCtrlScene scene;
    // Zero and negative scales become 1, while 0.02 and 300 pass unchanged, so a caller that needs
    // a zoom range must apply it before this setter.
    for (auto [given, stored] : { std::pair { 0.0, 1.0 }, { -2.0, 1.0 }, { 0.02, 0.02 }, { 300.0, 300.0 } }) {
        scene.setScale(given);
        EXPECT_DOUBLE_EQ(scene.getScale(), stored) << given;
    }
    scene.setCrossSize(0);
    scene.setLineWidth(-3);
    EXPECT_EQ(scene.getCrossSize(), 0);
    EXPECT_FLOAT_EQ(scene.getLineWidth(), -3.0f);
}

TEST(SceneSettings, SelectModeEndsOverlayDrawing)
{
    ImageCtrlScene scene;
    scene.setIsOverlay(true);
    scene.SetDrawMode(DRAW_RECT);
    EXPECT_TRUE(scene.isOverlay());
    // Drawing a rectangle keeps the overlay flag, but select mode clears it, so the flag has to be
    // set again before the next overlay is drawn.
    scene.SetDrawMode(DRAW_SELECT);
    EXPECT_FALSE(scene.isOverlay());
}

TEST(FloatArea, ShowsTheZoomButtonsAndHidesTheWindowButtons)
{
    QWidget host;
    // The area is destroyed before its host, which lets it leave the parent's child list; a host
    // that died first would try to delete this local object.
    FloatAreaWidget area(&host);
    // isVisible is true only when the parents are shown too, so the host must be shown before the
    // checks below.
    host.show();
    const Ui_FloatAreaWidget& ui = area.form();
    EXPECT_EQ(area.objectName(), "FloatAreaWidget");
    for (QToolButton* b : { ui.zoominBtn, ui.zoomoutBtn, ui.adaptBtn, ui.picturesizeBtn })
        EXPECT_TRUE(b->isVisible()) << b->objectName().toStdString();
    EXPECT_FALSE(ui.floatBtn->isVisible());
    EXPECT_FALSE(ui.intoBtn->isVisible());
    EXPECT_TRUE(ui.tipLabel->text().isEmpty());
    area.setIntoBtnVisible(true);
    EXPECT_TRUE(ui.intoBtn->isVisible());
    EXPECT_LT(ui.intoBtn->x(), ui.zoominBtn->x());
    area.setIntoBtnVisible(false);
    EXPECT_FALSE(ui.intoBtn->isVisible());
    area.setTipText("Camera 1");
    EXPECT_EQ(ui.tipLabel->text(), "Camera 1");
    EXPECT_FALSE(ui.zoominBtn->icon().isNull());
}

TEST(FloatArea, EachClickEmitsItsSignalOnceAndTheViewRelaysIt)
{
    ImageCtrlView view(nullptr);
    view.CreateScene();
    auto* area = view.findChild<FloatAreaWidget*>();
    ASSERT_NE(area, nullptr);
    const Ui_FloatAreaWidget& ui = area->form();
    // The names do not line up: fitClicked belongs to the picturesize button and arrives as
    // ZoomOrg, while ZoomFit comes from adaptClicked.
    const struct {
        QToolButton* button;
        void (FloatAreaWidget::*own)(bool);
        void (ImageCtrlView::*relayed)(bool);
    } rows[] = {
        { ui.zoominBtn, &FloatAreaWidget::zoomInClicked, &ImageCtrlView::ZoomInPushButtonClicked },
        { ui.zoomoutBtn, &FloatAreaWidget::zoomOutClicked, &ImageCtrlView::ZoomOutPushButtonClicked },
        { ui.adaptBtn, &FloatAreaWidget::adaptClicked, &ImageCtrlView::ZoomFitPushButtonClicked },
        { ui.picturesizeBtn, &FloatAreaWidget::fitClicked, &ImageCtrlView::ZoomOrgPushButtonClicked },
        { ui.floatBtn, &FloatAreaWidget::floatBtnClicked, &ImageCtrlView::floatBtnClicked },
        { ui.intoBtn, &FloatAreaWidget::intoBtnClicked, &ImageCtrlView::intoBtnClicked },
    };
    for (const auto& row : rows) {
        QSignalSpy own(area, row.own);
        QSignalSpy relayed(&view, row.relayed);
        // click() works on hidden buttons as well, so the float and into buttons need not be shown
        // first.
        row.button->click();
        ASSERT_EQ(own.count(), 1) << row.button->objectName().toStdString();
        EXPECT_FALSE(own.first().first().toBool());
        EXPECT_EQ(relayed.count(), 1);
    }
}
