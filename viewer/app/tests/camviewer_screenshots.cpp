// Review screenshots of the main program's windows on a real (virtual) display.
#include "guitest/screenshot.h"
#include "kwo_switch_button.h"

#include <QHBoxLayout>
#include <QLabel>

#include <gtest/gtest.h>

namespace {

TEST(CamviewerScreenshots, SwitchButtons) {
  ASSERT_TRUE(lyx::guitest::onRealDisplay()) << "run under xvfb-run";
  QWidget panel;
  panel.setStyleSheet("background:#F0F0F0;");
  auto* layout = new QHBoxLayout(&panel);
  auto* off = new KwoSwitchButton(&panel);
  auto* on = new KwoSwitchButton(&panel);
  auto* disabled = new KwoSwitchButton(&panel);
  for (auto* sw : {off, on, disabled}) sw->setFixedSize(60, 30);
  layout->addWidget(new QLabel("Backup Parameters", &panel));
  layout->addWidget(off);
  layout->addWidget(on);
  layout->addWidget(disabled);
  on->setChecked(true);
  disabled->setEnabled(false);
  panel.show();
  while (on->animating()) on->updateValue();
  EXPECT_FALSE(lyx::guitest::saveScreenshot(panel, "switch_buttons").isEmpty());
}

}  // namespace
