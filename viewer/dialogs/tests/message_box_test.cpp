// Message box: answers through buttonPress, captions, hiding, level icons and Escape.
#include "dialogkit/cmessagebox.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Checks message boxes by clicking their buttons and reading their child widgets. Every button
// ends exec() with the same result, so only the buttonPress signal tells the answers apart. Boxes
// that are run or shown are mostly made with new, because closing one deletes it; those on the
// stack are never closed by a click. The last test measures real text against the laid-out message
// to show that none of it is cut.
TEST(MessageBox, ExecAcceptsForEveryButtonAndReportsWhich)
{
    struct Case {
        const char* button;
        int answer;
    } cases[] = { { "btnConfirm", 0 }, { "btnCancle", 1 }, { "btnClose", 2 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        QPointer<CMessageBox> box = new CMessageBox("Error", "It failed", CMessageBox::Error);
        QList<int> answers;
        // The signal is sent after accept() but still within the click, so the answer is there by
        // the time exec() returns.
        QObject::connect(box, &CMessageBox::buttonPress, [&](CMessageBox::ButtonType t) { answers << t; });
        // exec() blocks in its own event loop, so the click is queued beforehand and runs once
        // that loop starts.
        QTimer::singleShot(0, box, [&] { box->findChild<QPushButton*>(c.button)->click(); });
        // The close button accepts as well; a caller cannot tell a refusal from this result.
        EXPECT_EQ(box->exec(), QDialog::Accepted);
        EXPECT_EQ(answers, QList<int> { c.answer });
        EXPECT_FALSE(box) << "the box deletes itself";
    }
}

TEST(MessageBox, OnlyConfirmAndCancleTakeCaptionsAndHiding)
{
    CMessageBox box("Info", "text", CMessageBox::Question);
    auto* confirm = box.findChild<QPushButton*>("btnConfirm");
    auto* cancle = box.findChild<QPushButton*>("btnCancle");
    auto* close = box.findChild<QPushButton*>("btnClose");
    EXPECT_EQ(confirm->text(), "Confirm");
    EXPECT_EQ(cancle->text(), "Cancle");

    // The setters act only on the confirm and cancel types, so both calls for the close button
    // change nothing.
    box.setButtonText(CMessageBox::CloseButton, "X");
    box.setButtonHidden(CMessageBox::CloseButton, true);
    EXPECT_EQ(close->text(), "");
    EXPECT_FALSE(close->isHidden());

    box.setButtonText(CMessageBox::ConfirmButton, "I know");
    box.setButtonHidden(CMessageBox::CancleButton, true);
    EXPECT_EQ(confirm->text(), "I know");
    EXPECT_TRUE(cancle->isHidden());
    EXPECT_EQ(box.findChild<QLabel*>("lbTitle")->text(), "Info");
    EXPECT_TRUE(box.findChild<QLabel*>("lbMessage")->wordWrap());
}

TEST(MessageBox, LevelPicksTheIcon)
{
    struct Case {
        int level;
        const char* icon;
    } cases[]
        = { { 0, "status/tip.png" }, { 1, "status/tip.png" }, { 2, "status/tip.png" }, { 3, "status/error.png" } };
    for (const auto& c : cases) {
        // A fresh box for each level, so an icon left over from the row before cannot pass for the
        // right one.
        CMessageBox box("t", "m", CMessageBox::MessageLevel(c.level));
        EXPECT_TRUE(box.findChild<QLabel*>("lbIcon")->styleSheet().contains(c.icon)) << c.level;
    }
    CMessageBox box("t", "m", CMessageBox::Error);
    // 7 matches neither branch of setMessageLevel, so the error icon set by the constructor stays.
    box.setMessageLevel(CMessageBox::MessageLevel(7));
    EXPECT_TRUE(box.findChild<QLabel*>("lbIcon")->styleSheet().contains("status/error.png"));
}

TEST(MessageBox, EscapeDoesNotCloseIt)
{
    QPointer<CMessageBox> box = new CMessageBox("Info", "text", CMessageBox::Question);
    box->show();
    QTest::keyClick(box.data(), Qt::Key_Escape);
    QCoreApplication::processEvents();
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->isVisible());
    // The box is still open, so nothing else would delete it.
    delete box.data();
}

} // namespace

namespace {

// The box is as large as its text: every wrapped line inside the message's room, short texts in the form's size.
TEST(MessageBox, GrowsWithItsTextSoNothingIsCut)
{
    // Ranges from a message that fits the form's own size to one that needs more height than the
    // form has, with explicit line breaks and Chinese text in between.
    const char* const texts[] = { "It failed",
        "No camera can use the IP address 127.0.0.9.\nAddresses 127.x.x.x are the computer's own loopback addresses.",
        "The camera uses the new IP address, but could not store it: it returns to its previous address when "
        "restarted.",
        "任何相机都不能使用 IP 地址 10.0.0.255。\n该 IP 地址是其子网的广播地址。",
        "A very long text without a break that goes on and on and on so that it must wrap over several lines "
        "of the box, more lines than the form's own height leaves room for, and then some more words to be sure "
        "that even the tallest form would not hold it all." };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        CMessageBox box("Error", QString::fromUtf8(text), CMessageBox::Error);
        // The box is on the stack, so closing it must not delete it as well.
        box.setAttribute(Qt::WA_DeleteOnClose, false);
        box.show();
        // Lets the layout settle, so the sizes read below are the ones on screen.
        QCoreApplication::processEvents();
        auto* message = box.findChild<QLabel*>("lbMessage");
        // Compares the height the wrapped text needs at the label's actual width with the height
        // it was given.
        EXPECT_LE(message->heightForWidth(message->width()), message->height());
        // Lines under 300 pixels must fit unwrapped. Longer ones may wrap, and for them the height
        // check above is enough.
        for (const QString& line : QString::fromUtf8(text).split('\n'))
            if (message->fontMetrics().horizontalAdvance(line) < 300) {
                EXPECT_GE(message->width(), message->fontMetrics().horizontalAdvance(line));
            }
        // 336 by 194 is the form's size, below which even a short message must not shrink the box.
        EXPECT_GE(box.width(), 336);
        EXPECT_GE(box.height(), 194);
        // The message asks for no more than 460 pixels, so even the longest text must not stretch
        // the box much beyond that.
        EXPECT_LE(box.width(), 600);
    }
}

} // namespace
