// Device list commands: double clicks, the open, start and refresh buttons, and the batch buttons.
#include "list_fixture.h"

#include <QSignalSpy>

namespace {

// Triggers the list's commands through its tree signals and buttons, and compares the requests it
// emits and the calls it makes to the fake service with tables. SetUp registers one device for
// each state the tables tell apart and then reports them all in one update, which gives the tree
// its rows. Tests clear the recorded requests before an action, so that a case sees only its own.
class Commands : public ListFixture {
protected:
    void SetUp() override
    {
        ListFixture::SetUp();
        service.card("en0", "1"), service.card("usb", "2"), service.card("fg", "4"), service.card("fg2", "4", "1");
        service.camera("normal", "en0"), service.camera("far", "en0", "0", "00001");
        service.camera("busy", "en0", "0", "10011"), service.camera("open", "en0", "0", "11011");
        service.camera("grab", "en0", "0", "11111"), service.camera("cl", "en0", "4", "00001");
        service.cameraInfo[{ "cl", 65 }] = "proto", service.cameraInfo[{ "cl", 66 }] = "COM1";
        service.camera("u3", "usb", "3", "11011");
        service.deviceList(0, { "en0", "usb", "fg", "fg2" }, { "normal", "far", "busy", "open", "grab", "cl", "u3" });
    }
    // Emits the tree's signal itself, so the row need not be visible or laid out.
    void doubleClick(const QString& id) { emit list->tree()->itemDoubleClicked(item(id), 0); }
    void clickButton(const char* name)
    {
        // click() does nothing on a disabled button. Enabling it by force shows that the command
        // checks the camera's state itself and does not lean on the button being greyed.
        button(name)->setEnabled(true);
        button(name)->click();
    }
};

TEST_F(Commands, DoubleClickTable)
{
    // A double click does not check whether the camera can be reached: "far" and "busy" are asked
    // to connect, which the open button refuses them below. An opened camera gets no request,
    // while an opened card is closed.
    const struct {
        const char* id;
        QStringList requests;
    } cases[] = {
        { "1", {} },
        { "en0", {} },
        { "usb", {} },
        { "fg", { "CardConnect(fg)" } },
        { "fg2", { "CardDisconnect(fg2)" } },
        { "normal", { "CamConnect(normal)" } },
        { "far", { "CamConnect(far)" } },
        { "busy", { "CamConnect(busy)" } },
        { "cl", { "CLCamConnect(cl,proto,COM1)" } },
        { "open", {} },
        { "grab", {} },
    };
    for (const auto& c : cases) {
        requests.clear();
        service.calls.clear();
        doubleClick(c.id);
        EXPECT_EQ(requests, c.requests) << c.id;
        ASSERT_FALSE(service.calls.empty()) << c.id;
        // The focus comes first, even for rows that send no request. Column 2 of the row holds its
        // focus type.
        EXPECT_EQ(service.calls.front(), "SetFocus(" + item(c.id)->text(2).toStdString() + "," + c.id + ")");
    }
}

TEST_F(Commands, ClickFocusesTheRootByItsBit)
{
    emit list->tree()->itemClicked(list->tree()->topLevelItem(2), 0);
    // The third root goes by the single bit 32768, or 1 << 15, and not by its position 2.
    EXPECT_EQ(service.calls.back(), "SetFocus(1,32768)");
    EXPECT_TRUE(button("btnBatchConnect")->isEnabled());
    EXPECT_FALSE(button("btnOpenDevice")->isEnabled());
}

TEST_F(Commands, OpenAndStartButtonsActOnTheFocusedCamera)
{
    // Starting is refused only to the camera that already grabs; "far" and "busy", though not
    // opened, are still asked to start.
    const struct {
        const char* cam;
        QStringList open, start;
    } cases[] = {
        { "normal", { "CamConnect(normal)" }, { "CamStartGrab(normal)" } },
        { "far", {}, { "CamStartGrab(far)" } },
        { "busy", {}, { "CamStartGrab(busy)" } },
        { "grab", {}, {} },
    };
    for (const auto& c : cases) {
        service.SetFocus(ZuvozaVuv3::FOCUS_CAMERA, c.cam);
        requests.clear();
        clickButton("btnOpenDevice");
        EXPECT_EQ(requests, c.open) << c.cam;
        requests.clear();
        clickButton("btnStartGrab");
        EXPECT_EQ(requests, c.start) << c.cam;
    }
}

TEST_F(Commands, RefreshButtonWaitsForTheNextUpdate)
{
    button("pushButton_refresh")->click();
    EXPECT_EQ(service.calls.back(), "RefreshCameraList(1)");
    EXPECT_FALSE(button("pushButton_refresh")->isEnabled());
    // The button comes back even after an update with result 7 and empty lists, so a failed
    // refresh cannot leave it disabled.
    service.deviceList(7, {}, {});
    EXPECT_TRUE(button("pushButton_refresh")->isEnabled());
}

TEST_F(Commands, BatchButtonsActOnTheFocusedRoot)
{
    // "u3" is opened but hangs under the "usb" card, so the commands on root "1" must leave it
    // out.
    service.openedCameras = { "open", "grab", "u3" };
    service.openedCards = { "fg2", "en0" };
    service.SetFocus(ZuvozaVuv3::FOCUS_TL, "1");
    const struct {
        const char* button;
        QStringList requests;
    } cases[] = {
        { "btnBatchConnect", { "CamConnect(normal)", "CLCamConnect(cl,proto,COM1)" } },
        { "btnBatchDisconnect", { "CamDisconnect(open)", "CamDisconnect(grab)" } },
        { "btnBatchStartGrab", { "CamStartGrab(open)" } },
        { "btnBatchStopGrab", { "CamStopGrab(grab)" } },
    };
    for (const auto& c : cases) {
        requests.clear();
        clickButton(c.button);
        EXPECT_EQ(requests, c.requests) << c.button;
    }
    // On this root the disconnect goes to the opened cards instead of to cameras, in the order the
    // service lists them.
    service.SetFocus(ZuvozaVuv3::FOCUS_TL, "4");
    requests.clear();
    clickButton("btnBatchDisconnect");
    EXPECT_EQ(requests, QStringList({ "CardDisconnect(fg2)", "CardDisconnect(en0)" }));

    // With a camera focused there is no root to act on, and the forced click sends nothing.
    service.SetFocus(ZuvozaVuv3::FOCUS_CAMERA, "normal");
    requests.clear();
    clickButton("btnBatchConnect");
    EXPECT_TRUE(requests.isEmpty());
}

} // namespace
