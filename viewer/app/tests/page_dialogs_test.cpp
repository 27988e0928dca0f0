// The camera reset, firmware upgrade and login dialogs: what they emit, when they close, what they show.
#include "access_password.h"
#include "camera_reset_dialog.h"
#include "fake_viewer_service.h"
#include "firmware_upgrade_dialog.h"
#include "guitest/screenshot.h"
#include "kwo_switch_button.h"
#include "login_dialog.h"
#include "modal_watch.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <future>
#include <gtest/gtest.h>

namespace {

// A missing child is reported by name and comes back as null. ASSERT_NE can't be used here because
// it needs a function returning void.
template <class T> T* child(QWidget* parent, const char* name)
{
    T* found = parent->findChild<T*>(name);
    EXPECT_NE(found, nullptr) << name;
    return found;
}

struct ResetPage : testing::Test {
    ResetPage()
    {
        // The cameras go in before the dialog is built, so that the page has them from the start,
        // with cam1 as its first choice.
        service.openedCameras = { "cam1", "cam2" };
        dialog = new CameraResetDialog(service);
        page = dialog->page();
        dialog->show();
    }
    // The dialog may already have deleted itself after closing. The QPointer is null then, and
    // deleting null does nothing.
    ~ResetPage() override { delete dialog.data(); }
    // Clicks the button and joins the signal's two arguments with a bar: "cam1|" is a camera
    // without a path. The spy must exist before the click, and "?" stands for a signal that didn't
    // come.
    QString confirm()
    {
        QSignalSpy spy(dialog.data(), &CameraResetDialog::confirmResetCamera);
        child<QPushButton>(page, "btnConfirm")->click();
        EXPECT_EQ(spy.count(), 1);
        return spy.isEmpty() ? "?" : spy[0][0].toString() + "|" + spy[0][1].toString();
    }

    FakeViewerService service;
    QPointer<CameraResetDialog> dialog;
    CameraResetWidget* page;
};

TEST_F(ResetPage, SwitchOffSendsTheCameraWithoutPath)
{
    EXPECT_FALSE(child<QLineEdit>(page, "editName")->isEnabled());
    EXPECT_EQ(child<QLineEdit>(page, "editName")->text(), "cam1");
    EXPECT_EQ(confirm(), "cam1|");
    // Closing may finish only when events run. A deleted dialog and a hidden one both count as
    // closed.
    QTest::qWait(0);
    EXPECT_TRUE(dialog.isNull() || !dialog->isVisible());
}

TEST_F(ResetPage, SwitchOnSendsTheBackupPath)
{
    // Replaces the folder dialog, which would otherwise wait for a user.
    page->setFolderChooser([] { return QString("/tmp"); });
    child<KwoSwitchButton>(page, "btnEnable")->setChecked(true);
    ASSERT_TRUE(child<QPushButton>(page, "btnSelect")->isEnabled());
    child<QPushButton>(page, "btnSelect")->click();
    // The path is the chosen folder, the name from the edit field and the ending .camcfg: "/tmp",
    // "cam1" and ".camcfg".
    EXPECT_EQ(confirm(), "cam1|/tmp/cam1.camcfg");
}

TEST_F(ResetPage, FileNameFollowsTheCameraAndComesBackWhenCleared)
{
    auto* name = child<QLineEdit>(page, "editName");
    child<QComboBox>(page, "comboBox")->setCurrentIndex(1);
    EXPECT_EQ(name->text(), "cam2");
    name->setText("mine");
    name->clear();
    // Emitted by hand because setText() and clear() don't send it. The last text that wasn't empty
    // returns, "mine" and not the camera's own name.
    emit name->editingFinished();
    EXPECT_EQ(name->text(), "mine");
    // A cancelled folder choice keeps the folder.
    const QString folder = child<QLineEdit>(page, "lineEdit")->text();
    page->setFolderChooser([] { return QString(); });
    page->onSelectClicked();
    EXPECT_EQ(child<QLineEdit>(page, "lineEdit")->text(), folder);
}

TEST(ResetPageAlone, WithoutOpenCamerasConfirmStaysDisabled)
{
    FakeViewerService service;
    CameraResetWidget page(service);
    EXPECT_FALSE(page.findChild<QPushButton*>("btnConfirm")->isEnabled());
}

struct UpgradePage : testing::Test {
    UpgradePage()
    {
        dialog = new FirmwareUpgradeDialog(service);
        dialog->setCurrentCamera("cam1");
        page = dialog->page();
        // Reads the member at each call, so a test can change the choice later; an empty text
        // stands for a cancelled dialog.
        page->setFileChooser([this] { return chosen; });
        dialog->show();
    }
    ~UpgradePage() override { delete dialog.data(); }
    void choose()
    {
        child<QPushButton>(page, "btnSelect")->click();
        ASSERT_TRUE(child<QPushButton>(page, "btnConfirm")->isEnabled());
    }

    FakeViewerService service;
    ModalWatch watch;
    QPointer<FirmwareUpgradeDialog> dialog;
    FirmwareUpgradeWidget* page;
    QString chosen = "/tmp/fw.bin";
};

TEST_F(UpgradePage, FailureIsShownAndConfirmComesBack)
{
    auto* confirm = child<QPushButton>(page, "btnConfirm");
    EXPECT_FALSE(confirm->isEnabled());
    // A cancelled choice must not enable the button.
    chosen.clear();
    page->btnSelect_clicked();
    EXPECT_FALSE(confirm->isEnabled());
    chosen = "/tmp/fw.bin";
    choose();
    EXPECT_EQ(child<QTextEdit>(page, "textEdit")->toPlainText(), "/tmp/fw.bin");
    confirm->click();
    // The button is off for the length of the run, so a second run can't be started by clicking.
    // It comes back only once the failure has been handled.
    EXPECT_FALSE(confirm->isEnabled());
    ASSERT_TRUE(lyx::guitest::waitUntil([&] { return confirm->isEnabled(); }, 5000));
    EXPECT_EQ(watch.boxes, QStringList { "Upgrade failure, check the upgrade file and try again." });
    EXPECT_TRUE(service.called("FirmwareUpgrade(cam1,/tmp/fw.bin)"));
}

TEST_F(UpgradePage, SuccessShowsTheTipAndTheProgress)
{
    // Stands in for the upgrade: it reports 40 as its progress and then succeeds.
    service.upgrade = [](int* progress, bool*) {
        *progress = 40;
        return 0;
    };
    choose();
    // The tip would close itself after 1.5 s; the test closes it as soon as it is up.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* tip = page->findChild<COperationTipWidget*>(); tip && tip->isVisible())
            emit tip->closeTip();
    });
    closer.start(5);
    child<QPushButton>(page, "btnConfirm")->click();
    ASSERT_TRUE(lyx::guitest::waitUntil([&] { return watch.tips.size() == 1; }, 5000));
    EXPECT_EQ(watch.tips, QStringList { "Upgrade success, please restart the camera." });
    // The last reported progress was 40, yet after a success the refresh has to show the bar full.
    page->onTimeOut();
    EXPECT_EQ(child<QProgressBar>(page, "progressBar")->value(), 100);
}

TEST_F(UpgradePage, ClosingWhileIdleAsksNothing)
{
    dialog->closeDialog();
    QTest::qWait(0);
    EXPECT_TRUE(watch.boxes.isEmpty());
    EXPECT_TRUE(dialog.isNull() || !dialog->isVisible());
}

TEST_F(UpgradePage, ClosingARunAsksAndEndsItOnConfirm)
{
    std::promise<void> started;
    // Runs on the worker's thread and loops until the page sets the quit flag from the test's
    // thread; the atomic access makes that write visible here.
    service.upgrade = [&started](int*, bool* quit) {
        started.set_value();
        while (!std::atomic_ref<bool>(*quit).load())
            std::this_thread::yield();
        return -1;
    };
    choose();
    child<QPushButton>(page, "btnConfirm")->click();
    // Without this wait the dialog could be closed before the upgrade had been entered.
    started.get_future().wait();
    dialog->closeDialog(); // the watch answers "Confirm"
    EXPECT_EQ(watch.boxes, QStringList { "Would you like to end this upgrade session?" });
    // The run has to be over by the time closeDialog() returns, not at some later event.
    EXPECT_FALSE(page->isRunning());
    QTest::qWait(0);
    // The run was ended by the user: no result message.
    EXPECT_EQ(watch.boxes.size(), 1);
}

TEST(UpgradePageAlone, DeletedPageDropsTheWorkersResult)
{
    FakeViewerService service;
    std::promise<void> release;
    // A plain future can't be copied, nor can a lambda that holds one; the shared form allows
    // both.
    std::shared_future<void> go = release.get_future().share();
    service.upgrade = [go](int* progress, bool*) {
        go.wait();
        *progress = 70; // the worker's own state, still alive
        return 0;
    };
    ModalWatch watch;
    {
        auto* page = new FirmwareUpgradeWidget(service);
        page->setFileChooser([] { return QString("/tmp/fw.bin"); });
        page->setCurrentCamera("cam1");
        page->btnSelect_clicked();
        page->btnConfirm_clicked();
        // The upgrade is still held back by the promise here. Deleting the page must not wait for
        // it, or the release below would never be reached.
        delete page;
    }
    release.set_value();
    // Gives the worker time to finish and any result it posted time to arrive, so that a late tip
    // would be seen.
    QTest::qWait(50);
    EXPECT_TRUE(watch.tips.isEmpty());
}

TEST(AccessPassword, SaltedHashMatchesOnlyItsPassword)
{
    const QString stored = access_password::hashText("s3cret", "salt-bytes", 1000);
    EXPECT_FALSE(stored.contains("s3cret"));
    EXPECT_TRUE(access_password::matches(stored, "s3cret"));
    EXPECT_FALSE(access_password::matches(stored, "S3cret"));
    EXPECT_FALSE(access_password::matches(stored, ""));
    // The same password with another salt gives another text.
    EXPECT_NE(access_password::hashText("s3cret", "other-salt", 1000), stored);
    // In turn: an empty text, the bare password, a second field that is no number, another method
    // name and an empty third field. A stored text that can't be read matches nothing, not even
    // when it equals the password typed.
    for (const char* broken : { "", "s3cret", "pbkdf2-sha256$x$00$00", "md5$1000$00$00", "pbkdf2-sha256$1000$$00" })
        EXPECT_FALSE(access_password::matches(broken, "s3cret")) << broken;
}

TEST(AccessPassword, OnlyAConfiguredHashLetsALoginThrough)
{
    QTemporaryDir dir;
    // Without a settings file the configured hash is empty, and then no password is accepted, the
    // empty one included.
    EXPECT_TRUE(access_password::configured(dir.path()).isEmpty());
    for (const char* guess : { "", "admin", "admin123", "123456" })
        EXPECT_FALSE(access_password::matches(access_password::configured(dir.path()), guess)) << guess;
    // The temporary settings object writes its file when it is destroyed at the end of this
    // statement, so the next line can read it.
    QSettings(dir.filePath("Login.ini"), QSettings::IniFormat)
        .setValue("Access/PasswordHash", access_password::hashText("other", "pepper", 1000));
    EXPECT_TRUE(access_password::matches(access_password::configured(dir.path()), "other"));
}

TEST(LoginDialog, EnterWithTheRightPasswordEndsWith100)
{
    auto* dialog = new LoginDialog(access_password::hashText("s3cret", "salt", 1000));
    QPointer<LoginDialog> guard(dialog);
    auto* edit = dialog->findChild<QLineEdit*>("lineEdit");
    EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
    int result = -1;
    // exec() blocks in its own event loop, so the typing is queued first and happens inside it.
    QTimer::singleShot(0, [&] {
        edit->setText("s3cret");
        QTest::keyClick(dialog->page(), Qt::Key_Return);
    });
    result = dialog->exec();
    EXPECT_EQ(result, LoginDialog::kLoggedIn);
    // The guard is null if the dialog has deleted itself by now, which makes this a no-op.
    delete guard.data();
}

TEST(LoginDialog, WrongPasswordShowsTheTipAndStays)
{
    ModalWatch watch;
    LoginWidget page(access_password::hashText("s3cret", "salt", 1000));
    QSignalSpy success(&page, &LoginWidget::loginSuccess);
    page.findChild<QLineEdit*>("lineEdit")->setText("guess");
    // This is the Enter key of the number pad; the test above uses the main Return key, and both
    // have to submit.
    QTest::keyClick(&page, Qt::Key_Enter);
    EXPECT_EQ(success.count(), 0);
    EXPECT_EQ(watch.tips, QStringList { "Password error, try again." });
    // The wrong text is left in the field for the user to correct.
    EXPECT_EQ(page.findChild<QLineEdit*>("lineEdit")->text(), "guess");
}

} // namespace
