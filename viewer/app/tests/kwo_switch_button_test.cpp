// Switch button: toggling, the animation in ticks, resizing and the disabled state.
#include "kwo_switch_button.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Drives the animation by hand until it stops; returns the ticks taken.
int runAnimation(KwoSwitchButton& sw)
{
    int ticks = 0;
    // The cap turns an animation that never settles into a wrong tick count instead of a hanging
    // test.
    while (sw.animating() && ticks < 1000) {
        sw.updateValue();
        ++ticks;
    }
    return ticks;
}

// At 60x30 the knob's on-position is 60 - 30 = 30. The spy connects to the switch in its
// initialiser, so the switch has to be declared first.
struct Switch60x30 : testing::Test {
    KwoSwitchButton sw;
    QSignalSpy changed { &sw, &KwoSwitchButton::checkedChanged };
    Switch60x30()
    {
        sw.resize(60, 30);
        sw.show();
    }
};

TEST_F(Switch60x30, TurningOnTakes25TicksAndASnap)
{
    sw.setChecked(true);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_TRUE(changed.at(0).at(0).toBool());
    EXPECT_EQ(sw.knobTarget(), 30);
    // 25 steps and one last tick that snaps the knob onto its target make 26.
    EXPECT_EQ(runAnimation(sw), 26);
    EXPECT_EQ(sw.knobPosition(), 30);

    sw.setChecked(false);
    EXPECT_EQ(runAnimation(sw), 26);
    EXPECT_EQ(sw.knobPosition(), 0);
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(Switch60x30, SettingTheSameStateIsSilent)
{
    sw.setChecked(false);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_FALSE(sw.animating());
    sw.setChecked(true);
    runAnimation(sw);
    sw.setChecked(true);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(sw.animating());
}

TEST_F(Switch60x30, TwoQuickClicksReturnFromHalfway)
{
    QTest::mouseClick(&sw, Qt::LeftButton);
    for (int i = 0; i < 10; ++i)
        sw.updateValue();
    EXPECT_GT(sw.knobPosition(), 0);
    QTest::mouseClick(&sw, Qt::RightButton);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_FALSE(sw.isChecked());
    // Ten ticks out need ten ticks back plus the snap, so 11 instead of the 26 of a full run.
    EXPECT_EQ(runAnimation(sw), 11);
    EXPECT_EQ(sw.knobPosition(), 0);
}

TEST_F(Switch60x30, ResizeRestsTheKnobAtItsEnd)
{
    sw.setChecked(true);
    sw.updateValue();
    sw.resize(80, 30);
    EXPECT_FALSE(sw.animating());
    // The new on-position is 80 - 30 = 50, and the resize puts the knob there without finishing
    // the 26 ticks.
    EXPECT_EQ(sw.knobPosition(), 50);
}

TEST_F(Switch60x30, DisabledSwitchIgnoresClicksAndIsVeiled)
{
    sw.setEnabled(false);
    QTest::mouseClick(&sw, Qt::LeftButton);
    EXPECT_EQ(changed.count(), 0);

    // Both pictures are taken in the same unchecked state, so a differing track pixel can come
    // only from the veil.
    const QImage veiled = sw.grab().toImage();
    sw.setEnabled(true);
    const QImage plain = sw.grab().toImage();
    const QPoint track(30, 3); // on the track, clear of the knob
    EXPECT_NE(veiled.pixel(track), plain.pixel(track));
}

} // namespace
