// Review screenshots of the dialog kit's windows on a real (virtual) display.
#include "dialogkit/cbasedialog.h"
#include "dialogkit/cmessagebox.h"
#include "dialogkit/coperationtipwidget.h"
#include "guitest/screenshot.h"

#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <gtest/gtest.h>

namespace {

// Builds one window of each kind in typical states, saves a picture of each and fails if no file
// was written. SampleDialog fills the content area through the hook, as a derived dialog would.
// The appearance itself is not checked; the pictures are for people to look at. Each window is
// created with new and handed to shoot, which deletes it, so it must not be used afterwards.
class SampleDialog : public CBaseDialog {
public:
    using CBaseDialog::CBaseDialog;
    void centerWidget(QWidget* area) override
    {
        area->layout()->addWidget(new QLabel("Content of a derived dialog", area));
    }
};

template <class W> void shoot(W* window, const char* name)
{
    // These windows delete themselves when closed, so the guard keeps the delete below from
    // hitting one that is already gone.
    QPointer<W> guard(window);
    window->move(100, 100);
    const QString file = lyx::guitest::saveScreenshot(*window, name);
    EXPECT_FALSE(file.isEmpty()) << name;
    delete guard.data();
}

TEST(DialogKitScreenshots, Windows)
{
    ASSERT_TRUE(lyx::guitest::onRealDisplay()) << "run under xvfb-run";

    auto* dlg = new SampleDialog;
    // setText takes a non-const reference, so the title has to be a named variable.
    QString title = "Setting";
    dlg->setText(title);
    dlg->setIconHidden(true);
    dlg->setButtonTypes(CBaseDialog::MinButton | CBaseDialog::MaxButton);
    shoot(dlg, "basedialog");

    auto* box = new CMessageBox(
        "Error", "Open camera failed, please check the camera and its network connection.", CMessageBox::Error);
    // Leaves the confirm button as the only answer below the message.
    box->setButtonHidden(CMessageBox::CancleButton, true);
    shoot(box, "messagebox_error");

    // A reason on its own line and a long warning: the box grows to show them whole.
    auto* refusal = new CMessageBox("Error",
        "No camera can use the IP address 127.0.0.9.\nAddresses 127.x.x.x are the computer's own loopback addresses.",
        CMessageBox::Error);
    refusal->setButtonHidden(CMessageBox::ConfirmButton, true);
    shoot(refusal, "messagebox_two_lines");

    auto* busy = new COperationTipWidget;
    busy->setText("Connecting Camera...");
    busy->setRotatePixEnable(true);
    // Turns the picture one step, 20 degrees, by hand, so the shot shows it rotated without
    // relying on the 100 ms timer.
    busy->rotatePixmap();
    shoot(busy, "operationtip_busy");

    auto* done = new COperationTipWidget;
    // A named variable again, as setPixmap also takes a non-const reference.
    QPixmap right(":/Resources/icons/status/right.png");
    done->setPixmap(right);
    done->setText("Export success");
    // The link stays hidden until this call, so the busy tip above is shown without one.
    done->setLinkInfo("View", "/tmp/camera.cam");
    shoot(done, "operationtip_result");
}

} // namespace
