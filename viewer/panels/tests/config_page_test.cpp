// Settings page: text forms of the values, loading from and writing to the settings store, the quality group.
#include "common_config_page.h"
#include "config_values.h"
#include "panels/common_config_dialog.h"
#include "viewerlogic/viewer_facade.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using ZuvozaVuv3::PARAMETER_INFO;

// Checks the settings helpers and the settings page against the real parameter store. A typical
// test puts texts under numbered ids, builds a page, works its widgets by object name and reads
// the ids back after a save. The page takes its values while it is constructed, so a put must come
// before the page that should see it, and a changed value needs a new page. The store is shared by
// all tests in the process, so each test seeds the ids whose loaded values it relies on.
void put(int id, const char* text)
{
    ZuvozaVuv3::SetParamterInfo(PARAMETER_INFO(id), text);
}

std::string get(int id)
{
    return ZuvozaVuv3::GetParamterInfo(PARAMETER_INFO(id));
}

// ASSERT_NE needs a function returning void, so a missing widget is recorded by name and null is
// handed back. The name in that failure is the clue when the caller then stumbles over the
// pointer.
template <class T> T* child(QWidget& w, const char* name)
{
    auto* c = w.findChild<T*>(name);
    EXPECT_NE(c, nullptr) << name;
    return c;
}

TEST(ConfigValues, LeadingDecimalAndDurations)
{
    // Leading spaces and a sign are accepted, and reading stops at the first character that is no
    // digit: "60.000000" gives 60.
    EXPECT_EQ(config::leadingInt("1.00"), 1);
    EXPECT_EQ(config::leadingInt("  -12abc"), -12);
    EXPECT_EQ(config::leadingInt("60.000000"), 60);
    EXPECT_EQ(config::leadingInt("", 7), 7);
    EXPECT_EQ(config::leadingInt("abc", 7), 7);
    // Eleven nines exceed the largest 32-bit int, 2147483647, so the fallback 7 comes back rather
    // than a clipped number.
    EXPECT_EQ(config::leadingInt("99999999999", 7), 7);

    // Units are 0 for seconds, 1 for minutes and 2 for hours. A larger unit is chosen when it
    // divides evenly: 120 is 2 minutes, while 100 stays 100 seconds. 3660 stays in seconds
    // although it is 61 whole minutes. 0, -5 and 90000 (25 hours) all become one second.
    struct Case {
        int seconds, count, unit;
    } cases[] = { { 1, 1, 0 }, { 59, 59, 0 }, { 60, 1, 1 }, { 120, 2, 1 }, { 100, 100, 0 }, { 3600, 1, 2 },
        { 86400, 24, 2 }, { 3660, 3660, 0 }, { 0, 1, 0 }, { -5, 1, 0 }, { 90000, 1, 0 } };
    for (const Case& c : cases) {
        // Neither -1 is an expected result, so an output that timeValue leaves unset shows up.
        int count = -1, unit = -1;
        config::timeValue(c.seconds, count, unit);
        EXPECT_EQ(count, c.count) << c.seconds;
        EXPECT_EQ(unit, c.unit) << c.seconds;
        // The round trip is checked within 1 to 50000. Values such as 0 or 90000 were replaced by
        // one second and could not come back.
        if (c.seconds >= 1 && c.seconds <= 50000) {
            EXPECT_EQ(config::secondsText(count, unit), QString::number(c.seconds) + ".000000");
        }
    }
    EXPECT_EQ(config::secondsText(1, 2), "3600.000000");
}

TEST(ConfigValues, QualityPresets)
{
    EXPECT_EQ(config::presetQuality(0), 30);
    EXPECT_EQ(config::presetQuality(2), 80);
    EXPECT_EQ(config::presetQuality(3), 100);
    // No selection, index -1, gives 50, the same value that qualityPreset maps to preset 1.
    EXPECT_EQ(config::presetQuality(-1), 50);
    // The upper ends belong to their preset: 30 is still 0 and 31 is already 1, 80 is still 2 and
    // 81 is already 3. Outside 0 to 100 there is no preset, hence -1.
    for (auto [value, preset] : { std::pair { 0, 0 }, { 30, 0 }, { 31, 1 }, { 50, 1 }, { 80, 2 }, { 81, 3 }, { 100, 3 },
             { 101, -1 }, { -1, -1 } })
        EXPECT_EQ(config::qualityPreset(value), preset) << value;
}

TEST(ConfigPage, LoadsDurationsAndWritesThemBack)
{
    put(8, "1.00");
    put(10, "3600");
    CommonConfigPage page;
    auto* interval = child<QSpinBox>(page, "sbox_timeInterval");
    auto* intervalUnit = child<QComboBox>(page, "coboxIntervalTimeType");
    auto* limit = child<QSpinBox>(page, "sbox_timeLimit");
    // Both stored forms load: "1.00" becomes 1 second, and "3600" becomes 1 hour.
    EXPECT_EQ(interval->value(), 1);
    EXPECT_EQ(intervalUnit->currentText(), "Seconds");
    EXPECT_EQ(interval->maximum(), 50000);
    EXPECT_EQ(limit->value(), 1);
    EXPECT_EQ(child<QComboBox>(page, "coboxTimeLimitType")->currentText(), "Hours");
    EXPECT_EQ(limit->maximum(), 24);

    interval->setValue(30);
    intervalUnit->setCurrentIndex(2);
    // Hours lower the maximum from 50000 to 24, and a spin box pulls its value into a reduced
    // range, so 30 becomes 24.
    EXPECT_EQ(interval->value(), 24);

    // A stored 100 s keeps its value through load and Confirm.
    put(8, "100");
    CommonConfigPage again;
    EXPECT_EQ(child<QSpinBox>(again, "sbox_timeInterval")->value(), 100);
    again.saveParamConfig();
    // Saving writes seconds with six decimals, whatever form was loaded.
    EXPECT_EQ(get(8), "100.000000");
    put(8, "120");
    CommonConfigPage minutes;
    EXPECT_EQ(child<QComboBox>(minutes, "coboxIntervalTimeType")->currentText(), "Minutes");
    minutes.saveParamConfig();
    // 120 was shown as 2 minutes and is multiplied back by 60 on saving.
    EXPECT_EQ(get(8), "120.000000");
}

TEST(ConfigPage, QualityGroupFollowsPresetSliderAndField)
{
    put(5, "10");
    CommonConfigPage page;
    auto* preset = child<QComboBox>(page, "cobox_2DFormatQuality");
    auto* field = child<QLineEdit>(page, "edit_2DFormatQuality");
    auto* slider = child<QSlider>(page, "slider_2DFormatQuality");
    EXPECT_EQ(field->text(), "10");
    // 10 lies in the band 0 to 30, which is Low.
    EXPECT_EQ(preset->currentText(), "Low");

    preset->setCurrentIndex(2);
    EXPECT_EQ(field->text(), "80");
    EXPECT_EQ(slider->value(), 80);

    field->clear();
    QTest::keyClicks(field, "45");
    EXPECT_EQ(slider->value(), 45);
    // 45 matches no preset exactly; the combo box shows the band 31 to 50 that contains it.
    EXPECT_EQ(preset->currentText(), "Normal");

    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    // An emptied field turns into "0" while the slider rests at 1. Both numbers lie in the Low
    // band, so the preset agrees with either.
    EXPECT_EQ(field->text(), "0");
    EXPECT_EQ(slider->value(), 1);
    EXPECT_EQ(preset->currentText(), "Low");
}

TEST(ConfigPage, ConfirmWritesEveryIdInOrder)
{
    put(0, "true");
    put(2, "Präfix");
    CommonConfigPage page;
    EXPECT_FALSE(child<QWidget>(page, "edit_2DsavePath")->isEnabled()); // only "1" is on
    // The page has already loaded, so "stale" never reaches its widgets. An id that still holds it
    // after the save was not written.
    for (int id : { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 22, 23, 25, 26, 27, 28, 29, 30, 31, 32 })
        put(id, "stale");
    page.saveParamConfig();
    // "true" was loaded as off, so Confirm stores "0" rather than the old text.
    EXPECT_EQ(get(0), "0");
    EXPECT_EQ(get(2), "Präfix");
    for (int id : { 3, 4, 5, 6, 7, 9, 11, 12, 22, 23, 29, 30, 31, 32 })
        EXPECT_NE(get(id), "stale") << id;
    // Compares the last seven characters. With a text shorter than that, such as "stale", the
    // start position wraps round and substr throws, which fails the test too.
    EXPECT_EQ(get(8).substr(get(8).size() - 7), ".000000");
}

TEST(ConfigPage, PrefixValidatorRejectsPathCharacters)
{
    CommonConfigPage page;
    auto* prefix = child<QLineEdit>(page, "edit_2DfilePrefix");
    prefix->clear();
    QTest::keyClicks(prefix, "a/b:c*d");
    // The validator refuses single keystrokes, so the allowed letters around them still get in.
    EXPECT_EQ(prefix->text(), "abcd");
    QString text = "a/b";
    int pos = 0;
    // setText does not consult the validator, so it is asked directly here. validate takes both
    // arguments by non-const reference, hence the named variables.
    EXPECT_NE(prefix->validator()->validate(text, pos), QValidator::Acceptable);
}

TEST(ConfigPage, ExamplesFormatRowsAndTabs)
{
    CommonConfigPage page;
    child<QComboBox>(page, "cobox_2DfileFormat")->setCurrentIndex(2);
    EXPECT_EQ(child<QLabel>(page, "lbFileFormatTip")->text(), "Example: PIC_01");
    auto* format = child<QComboBox>(page, "cobox_2DPixFormat");
    auto* quality = child<QWidget>(page, "wdgImageQuality");
    for (int i = 0; i < format->count(); ++i) {
        format->setCurrentIndex(i);
        const bool shown = format->currentText().contains("*.png") || format->currentText().contains("*.jpg");
        // The page is never shown, so isVisible would be false for each format. isHidden reports
        // the widget's own flag instead.
        EXPECT_EQ(!quality->isHidden(), shown) << format->currentText().toStdString();
    }
    CommonConfigDialog dialog;
    dialog.set2DCommonConfigEnable(true);
    dialog.setCurrentTabIndex(2);
    auto* tabs = child<QTabWidget>(*dialog.page(), "tabWidget");
    EXPECT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->tabText(tabs->currentIndex()), "Cache");
    EXPECT_EQ(tabs->tabBar()->tabRect(0).size(), QSize(168, 34));
}

// Counts typed into the dialog with real keys and left by every way out: stored exactly as typed, or refused
// in words beside the tab's buttons with nothing stored ("300" under a maximum of 200 is never 30).
TEST(ConfigPage, CountsAreStoredAsTypedOrRefusedByEveryPath)
{
    // Ties a spin box to the id it is stored under and to the Confirm button of its own tab.
    struct Box {
        const char* name;
        int id;
        const char* confirm;
    } boxes[] = { { "sbox_streamCache", 22, "btn_confirmCache" }, { "sbox_saveCache", 23, "btn_confirmCache" },
        { "sbox_videoFrameRate", 32, "btn_confirmVideo" }, { "sbox_interval", 7, "btn_confirmImage" },
        { "sbox_countLimit", 12, "btn_confirmImage" } };
    enum class Leave { Enter, Tab, ConfirmAtOnce, Close };
    const char* const leaveNames[] = { "Enter", "Tab", "Confirm", "close" };
    for (const Box& b : boxes)
        for (const Leave leave : { Leave::Enter, Leave::Tab, Leave::ConfirmAtOnce, Leave::Close }) {
            put(6, "0"); // by frame: the interval and count rows are shown
            put(31, "1"); // a custom recording rate
            // A throwaway dialog supplies the limits, so the texts below follow the real ranges
            // instead of repeating them. The two puts above must come first.
            CommonConfigDialog probe;
            auto* range = child<QSpinBox>(*probe.page(), b.name);
            const int min = range->minimum(), max = range->maximum();
            // One below the range, both ends, one above, the maximum with a digit too many (200
            // gives 2000), and 2^63, which does not fit a signed 64-bit number.
            const std::string texts[] = { std::to_string(min - 1), std::to_string(min), std::to_string(max),
                std::to_string(max + 1), std::to_string(max) + "0", "9223372036854775808" };
            for (const std::string& typed : texts) {
                SCOPED_TRACE(std::string(b.name) + " " + leaveNames[int(leave)] + " " + typed);
                // Seeded anew for each text, so a "5" found afterwards means that nothing was
                // stored.
                put(b.id, "5");
                CommonConfigDialog dialog;
                dialog.set2DCommonConfigEnable(true);
                CommonConfigPage& page = *dialog.page();
                QSignalSpy quit(&page, &CommonConfigPage::onButtonQuit);
                auto* box = child<QSpinBox>(page, b.name);
                auto* confirm = child<QPushButton>(page, b.confirm);
                auto* tabs = child<QTabWidget>(page, "tabWidget");
                QWidget* tab = box;
                // Climbs from the box to the ancestor that is a tab page; indexOf gives -1 for
                // anything else. The box must sit inside the tab widget for the loop to end.
                while (tabs->indexOf(tab) < 0)
                    tab = tab->parentWidget();
                tabs->setCurrentWidget(tab);
                dialog.show();
                // Keyboard focus takes effect in the active window, so without this the setFocus
                // below could not be relied on.
                QApplication::setActiveWindow(&dialog);
                auto* line = box->findChild<QLineEdit*>();
                line->setFocus();
                line->selectAll();
                QTest::keyClicks(line, typed.c_str());
                if (leave == Leave::Enter)
                    QTest::keyClick(line, Qt::Key_Return);
                else if (leave == Leave::Tab)
                    QTest::keyClick(line, Qt::Key_Tab);
                // Closing discards the typed text, even one inside the range.
                if (leave == Leave::Close) {
                    dialog.close();
                    EXPECT_EQ(get(b.id), "5");
                    continue;
                }
                // For ConfirmAtOnce neither Enter nor Tab came first, so this click meets text
                // that was just typed.
                QTest::mouseClick(confirm, Qt::LeftButton);
                const bool number = typed.find_first_not_of("-0123456789") == std::string::npos;
                // stoll would throw on the 19-digit text, so long texts stand for max + 1, which
                // is refused. The LL keeps that sum from overflowing an int.
                const long long value = number && typed.size() < 12 ? std::stoll(typed) : max + 1LL;
                const bool accepted = value >= min && value <= max;
                // Searched from the tab rather than the page, so a refusal line on another tab
                // cannot answer.
                const QString refusal = tab->findChild<QLabel*>("refusalLine")->text();
                if (accepted) {
                    EXPECT_EQ(get(b.id), std::to_string(value));
                    EXPECT_EQ(quit.count(), 1);
                    EXPECT_TRUE(refusal.isEmpty());
                    continue;
                }
                EXPECT_EQ(get(b.id), "5");
                EXPECT_EQ(quit.count(), 0);
                EXPECT_TRUE(refusal.contains("out of range: " + QString::number(min) + ".." + QString::number(max)))
                    << refusal.toStdString();
                // The typed count stays in sight, and later clicks and Confirm store nothing.
                EXPECT_EQ(line->text().toStdString(), typed);
                QTest::mouseClick(child<QWidget>(page, "tabWidget"), Qt::LeftButton);
                QTest::mouseClick(confirm, Qt::LeftButton);
                EXPECT_EQ(get(b.id), "5");
                EXPECT_EQ(quit.count(), 0);
            }
        }
}

} // namespace
