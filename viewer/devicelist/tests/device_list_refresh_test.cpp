// Device list refresh: roots by mask, full and single updates applied by id, updates dropped while renaming.
#include "list_fixture.h"

#include <QElapsedTimer>
#include <functional>
#include <thread>

namespace {

using Refresh = ListFixture;

// All masks go to the same list, so each one must also hide what the one before it showed: after
// 0x8000 showed the root 32768, mask 15 has to hide it again.
TEST_F(Refresh, MaskShowsTheMatchingRoots)
{
    const struct {
        unsigned long long mask;
        // Ids are expected in tree order, which is not numeric: mask 15 is 1 + 2 + 4 + 8, yet root
        // 8 stands before root 4.
        QStringList shown;
    } cases[] = {
        { 0, {} },
        { 3, { "1", "2" } },
        { 0x8000, { "32768" } },
        { 15, { "1", "2", "8", "4" } },
    };
    for (const auto& c : cases) {
        service.tlListeners.front()->OnUpdate(c.mask);
        QStringList shown;
        for (int r = 0; r < list->tree()->topLevelItemCount(); ++r)
            if (!list->tree()->topLevelItem(r)->isHidden())
                shown << list->tree()->topLevelItem(r)->text(1);
        EXPECT_EQ(shown, c.shown) << c.mask;
    }
}

TEST_F(Refresh, UpdatesTable)
{
    const struct {
        const char* name;
        // Fills the service and sends its notifications; a first argument of 0 to deviceList
        // announces a full list, 1 a single change.
        std::function<void(FakeDeviceListService&)> run;
        // The text dump() gives, such as 1:en0(c1): root id, card, then the card's cameras in
        // parentheses. Roots without cards do not appear in it.
        QString tree;
    } cases[] = {
        { "cards under the root of their type, unplaceable ones left out",
            [](FakeDeviceListService& s) {
                // No root carries type 9, so the card odd finds no place, and c3 on it is left out
                // with it. c4 names no card.
                s.card("en0", "1"), s.card("usb", "2"), s.card("fg", "4"), s.card("odd", "9");
                s.camera("c1", "en0"), s.camera("c2", "usb", "3"), s.camera("c3", "odd"), s.camera("c4", "");
                s.deviceList(0, { "en0", "usb", "fg", "odd" }, { "c1", "c2", "c3", "c4" });
            },
            "1:en0(c1) | 2:usb(c2) | 4:fg()" },
        { "an opened camera missing from a full list is removed",
            [](FakeDeviceListService& s) {
                s.card("en0", "1"), s.camera("c1", "en0", "0", "11011"), s.camera("c2", "en0");
                s.deviceList(0, { "en0" }, { "c1", "c2" });
                s.deviceList(0, { "en0" }, { "c2" });
            },
            "1:en0(c2)" },
        { "a missing card takes its cameras along",
            [](FakeDeviceListService& s) {
                s.card("en0", "1"), s.card("en1", "1"), s.camera("c1", "en0");
                s.deviceList(0, { "en0", "en1" }, { "c1" });
                // c1 is still listed here; it goes because en0, the card it names, is gone.
                s.deviceList(0, { "en1" }, { "c1" });
            },
            "1:en1()" },
        { "a camera whose card changed moves to the end of its new card",
            [](FakeDeviceListService& s) {
                s.card("en0", "1"), s.card("en1", "1"), s.camera("c1", "en0"), s.camera("c2", "en1");
                s.deviceList(0, { "en0", "en1" }, { "c1", "c2" });
                // This changes just what the service answers; the tree follows with the full list
                // sent next.
                s.camera("c1", "en1");
                s.deviceList(0, { "en0", "en1" }, { "c1", "c2" });
            },
            "1:en0() en1(c2,c1)" },
        { "a single change removes an offline camera but keeps an offline Camera Link one",
            [](FakeDeviceListService& s) {
                s.card("en0", "1"), s.camera("c1", "en0"), s.camera("cl", "en0", "4");
                s.deviceList(0, { "en0" }, { "c1", "cl" });
                // Both cameras get the same state, so what decides between them is the "4" that cl
                // was given.
                s.camera("c1", "en0", "0", "00010"), s.camera("cl", "en0", "4", "00010");
                s.deviceList(1, { "en0" }, { "c1" });
                s.deviceList(1, { "en0" }, { "cl" });
            },
            "1:en0(cl)" },
        { "a single change for an unknown camera removes its item, an empty id changes nothing",
            [](FakeDeviceListService& s) {
                s.card("en0", "1"), s.camera("c1", "en0"), s.camera("c2", "en0");
                s.deviceList(0, { "en0" }, { "c1", "c2" });
                // This makes c2 unknown too, yet c2 stays, because a single change touches just
                // the camera it names.
                s.cameraInfo.clear();
                s.deviceList(1, { "en0" }, { "c1" });
                s.deviceList(1, { "en0" }, { "" });
            },
            "1:en0(c2)" },
        { "a single change adds an online camera under its card",
            [](FakeDeviceListService& s) {
                s.card("en0", "1"), s.camera("c1", "en0");
                s.deviceList(0, { "en0" }, {});
                s.deviceList(1, { "en0" }, { "c1" });
            },
            "1:en0(c1)" },
        { "duplicate ids give one item each",
            [](FakeDeviceListService& s) {
                s.card("en0", "1"), s.camera("c1", "en0");
                s.deviceList(0, { "en0", "en0" }, { "c1", "c1" });
            },
            "1:en0(c1)" },
        { "two empty lists leave the roots alone",
            [](FakeDeviceListService& s) {
                s.card("en0", "1"), s.camera("c1", "en0");
                s.deviceList(0, { "en0" }, { "c1" });
                s.deviceList(0, {}, {});
            },
            "" },
    };
    for (const auto& c : cases) {
        // The list is rebuilt after the service is replaced, so that it registers its listeners
        // with the fresh one and no items carry over from the previous case.
        service = FakeDeviceListService();
        list = std::make_unique<DeviceListWidget>(service, nullptr);
        c.run(service);
        EXPECT_EQ(dump(), c.tree) << c.name;
        // dump() leaves out empty roots, so their count is checked apart; in the last case it is
        // what shows that the roots survived.
        EXPECT_EQ(list->tree()->topLevelItemCount(), 5) << c.name;
    }
}

TEST_F(Refresh, CardTextFollowsTheLogicAndFrameGrabbersGetTheirWidget)
{
    service.card("usbCard", "2"), service.card("fg", "4");
    service.deviceList(0, { "usbCard", "fg" }, {});
    // No text is stored for the card yet, so its id stands in.
    EXPECT_EQ(item("usbCard")->text(0), "usbCard");
    EXPECT_NE(list->tree()->itemWidget(item("fg"), 0), nullptr);
    service.cardInfo[{ "usbCard", 0 }] = "USB devices";
    service.deviceList(0, { "usbCard", "fg" }, {});
    EXPECT_EQ(item("usbCard")->text(0), "USB devices");
}

TEST_F(Refresh, FullUpdatesAreDroppedWhileRenaming)
{
    service.card("en0[192.168.1.10]", "1"), service.camera("c1", "en0[192.168.1.10]");
    service.deviceList(0, { "en0[192.168.1.10]" }, { "c1" });
    list->tree()->setCurrentItem(item("en0[192.168.1.10]"));
    list->on_cardAction2();
    ASSERT_TRUE(list->isEditing());
    // Both settings are traces to read later: an applied list might expand the root again, and the
    // button has to come on even though the list is dropped.
    list->tree()->collapseAll();
    button("pushButton_refresh")->setEnabled(false);

    // Outside a rename this would empty the tree, as in the table's last case.
    service.deviceList(0, {}, {});
    EXPECT_EQ(dump(), "1:en0[192.168.1.10](c1)");
    EXPECT_EQ(list->cameraIds(), QStringList { "c1" });
    EXPECT_FALSE(list->tree()->topLevelItem(0)->isExpanded());
    EXPECT_TRUE(button("pushButton_refresh")->isEnabled());
}

TEST_F(Refresh, SingleChangeSetsTheFocusedCameraButtons)
{
    service.card("en0", "1"), service.camera("c1", "en0");
    service.deviceList(0, { "en0" }, { "c1" });
    service.SetFocus(ZuvozaVuv3::FOCUS_CAMERA, "c1");
    EXPECT_TRUE(button("btnOpenDevice")->isEnabled());
    service.camera("c1", "en0", "0", "11011");
    service.deviceList(1, { "en0" }, { "c1" });
    EXPECT_FALSE(button("btnOpenDevice")->isEnabled());
    EXPECT_TRUE(button("btnStartGrab")->isEnabled());
    service.camera("c1", "en0", "0", "11111");
    service.deviceList(0, { "en0" }, { "c1" });
    EXPECT_TRUE(button("btnStartGrab")->isEnabled()) << "a full list leaves the buttons";
}

TEST_F(Refresh, AdaptersAreUnregisteredOnDestruction)
{
    // The service outlives the list here; a listener left behind would let a later notification
    // call into a destroyed object.
    list.reset();
    EXPECT_TRUE(service.tlListeners.empty());
    EXPECT_TRUE(service.deviceListeners.empty());
    EXPECT_TRUE(service.focusListeners.empty());
}

TEST_F(Refresh, NotificationsFromAnotherThreadArriveQueued)
{
    service.card("en0", "1"), service.camera("c1", "en0");
    std::thread discovery([&] { service.deviceList(0, { "en0" }, { "c1" }); });
    // Joined before the first check, so the notification has certainly been sent; the empty tree
    // then shows that it waits in the event queue of the widgets' thread instead of touching
    // widgets from the discovery thread.
    discovery.join();
    EXPECT_EQ(dump(), "");
    QCoreApplication::processEvents();
    EXPECT_EQ(dump(), "1:en0(c1)");
}

} // namespace
