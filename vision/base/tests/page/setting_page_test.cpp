// The setting page base: defaults, the status signal and the copies of the lists it is given.
#include "visionbasics/kwo_setting_page.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// The two empty overrides let a page exist without an operator, and the accessors let the tests
// read base state through the derived class.
class Page : public KwoSettingPage {
public:
    void loadFromOperator() override { }
    void saveToOperator() override { }
    int references() const { return references_.length(); }
    int resources() const { return resources_.length(); }
    KwoOperator* op() const { return operator_; }
};

} // namespace

TEST(SettingPage, DefaultsStatusAndLists)
{
    Page page;
    EXPECT_EQ(page.imageWnd(), nullptr);
    EXPECT_EQ(page.messageLbl(), nullptr);
    EXPECT_EQ(page.op(), nullptr);
    EXPECT_EQ(page.references(), 0);
    EXPECT_EQ(page.resources(), 0);
    EXPECT_FALSE(page.isFullPage());

    // The status starts as false, so the first true is a change, the repeated true is not, and
    // false is one again: three calls give two signals, carrying true and then false.
    QSignalSpy spy(&page, &KwoSettingPage::statusChanged);
    page.setStatus(true);
    page.setStatus(true);
    page.setStatus(false);
    ASSERT_EQ(spy.count(), 2);
    EXPECT_TRUE(spy[0][0].toBool());
    EXPECT_FALSE(spy[1][0].toBool());

    // The caller's list grows to two entries after the call, yet the page still counts one: later
    // changes to the list don't reach it.
    KwoVariableArray refs;
    refs.push_back(KwoVariable(KwoVariable::Number, "a", "", nullptr));
    page.setAvailableReference(refs);
    refs.push_back(KwoVariable(KwoVariable::Number, "b", "", nullptr));
    EXPECT_EQ(page.references(), 1);
    KwoResourceRefArray resources;
    resources.push_back(KwoResourceRef());
    page.setAvailableResource(resources);
    EXPECT_EQ(page.resources(), 1);
}

TEST(SettingPage, ReleaseDeletesThePage)
{
    // The page must be on the heap, since release() deletes it. The spy counts the deletion right
    // after the call, without an event loop, so the pointer can't be used afterwards.
    auto* page = new Page; // release() is the page's own way to go
    QObject::connect(page, &QObject::destroyed, [] {});
    QSignalSpy gone(page, &QObject::destroyed);
    page->release();
    EXPECT_EQ(gone.count(), 1);
}
