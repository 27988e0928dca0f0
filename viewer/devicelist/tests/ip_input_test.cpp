// The address editor: texts in and out, and the focus moving between the fields as the user types.
#include "ip_input.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class Input : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.resize(300, 40);
        input = new IPInput(&window);
        input->resize(300, 40);
        window.show();
        QApplication::setActiveWindow(&window);
    }
    void type(int index, const QString& keys)
    {
        input->field(index)->setFocus();
        for (QChar c : keys) {
            QWidget* target = QApplication::focusWidget();
            if (c == '\b')
                QTest::keyClick(target, Qt::Key_Backspace);
            else
                QTest::keyClicks(target, QString(c));
            QCoreApplication::processEvents();
        }
    }
    int focused() const { return input->getIndex(qobject_cast<QLineEdit*>(QApplication::focusWidget())); }

    QWidget window;
    IPInput* input = nullptr;
};

TEST_F(Input, TextInAndOut)
{
    EXPECT_EQ(input->text(), "...");
    input->setText(QString("192.168.1.10"));
    EXPECT_EQ(input->text(), "192.168.1.10");
    for (const char* bad : { "192.168.1.300", "1.2.3", "a.b.c.d", "1.2.3.4.5", "" }) {
        input->setText(QString(bad));
        EXPECT_EQ(input->text(), "192.168.1.10") << bad;
    }
    EXPECT_EQ(input->getIndex(nullptr), -1);
    EXPECT_EQ(input->getIndex(input->field(2)), 2);
}

TEST_F(Input, TypingMovesTheFocus)
{
    type(0, "192");
    EXPECT_EQ(input->field(0)->text(), "192");
    EXPECT_EQ(focused(), 1);

    // 30 can take no third digit: the next one moves on and is not added.
    type(1, "305");
    EXPECT_EQ(input->field(1)->text(), "30");
    EXPECT_EQ(focused(), 2);

    // A 0 after two digits completes the octet.
    type(2, "10");
    type(2, "0");
    EXPECT_EQ(input->field(2)->text(), "100");
    EXPECT_EQ(focused(), 3);

    // "." in the last field stays there; the validator keeps out what is no octet.
    type(3, "7.");
    EXPECT_EQ(focused(), 3);
    EXPECT_EQ(input->text(), "192.30.100.7");

    // Backspace at the start of a field goes to the end of the previous one without deleting.
    input->field(2)->setCursorPosition(0);
    type(2, "\b");
    EXPECT_EQ(focused(), 1);
    EXPECT_EQ(input->field(1)->cursorPosition(), 2);
    EXPECT_EQ(input->text(), "192.30.100.7");
}

TEST_F(Input, PasteGoesThroughTheValidator)
{
    input->field(0)->setFocus();
    QTest::keyClicks(input->field(0), "999");
    EXPECT_EQ(input->field(0)->text(), "99");
    input->field(1)->clear();
    input->field(1)->insert("256");
    EXPECT_NE(input->field(1)->text(), "256");
}

} // namespace
