// A setting page as a real window: a small derived page with a form, saved for review.
#include "guitest/screenshot.h"
#include "visionbasics/kwo_setting_page.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QSpinBox>
#include <gtest/gtest.h>

namespace {

class ThresholdPage : public KwoSettingPage {
public:
    ThresholdPage()
    {
        auto* form = new QFormLayout(this);
        form->addRow("Threshold", new QSpinBox(this));
        form->addRow("Enabled", new QCheckBox(this));
    }
    void loadFromOperator() override { }
    void saveToOperator() override { }
};

} // namespace

TEST(SettingPageScreenshot, DerivedPage)
{
    ThresholdPage page;
    page.resize(320, 120);
    page.show();
    EXPECT_FALSE(lyx::guitest::saveScreenshot(page, "visionbase_setting_page").isEmpty());
}
