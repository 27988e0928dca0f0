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
    // The "." after an octet the focus has left already finishes that octet, it does not skip this one.
    type(1, ".");
    EXPECT_EQ(focused(), 1);

    // Three digits stay as typed, also above 255: the dialog refuses them in words.
    type(1, "305");
    EXPECT_EQ(input->field(1)->text(), "305");
    EXPECT_EQ(focused(), 2);
    EXPECT_TRUE(input->refusal().isEmpty());

    type(2, "10");
    type(2, "0");
    EXPECT_EQ(input->field(2)->text(), "100");
    EXPECT_EQ(focused(), 3);

    // "." in the last field is refused in words, and so is a fourth digit.
    type(3, "7.");
    EXPECT_EQ(focused(), 3);
    EXPECT_TRUE(input->refusal().contains("four numbers")) << input->refusal().toStdString();
    EXPECT_EQ(input->text(), "192.305.100.7");

    // Backspace at the start of a field goes to the end of the previous one without deleting.
    input->field(2)->setCursorPosition(0);
    type(2, "\b");
    EXPECT_EQ(focused(), 1);
    EXPECT_EQ(input->field(1)->cursorPosition(), 3);
    EXPECT_EQ(input->text(), "192.305.100.7");
    // Deleting is a new edit: the refusal no longer stands.
    type(1, "\b");
    EXPECT_TRUE(input->refusal().isEmpty());

    // A "." selects the next octet, so typing over an address replaces it.
    input->setText(QString("192.168.1.11"));
    input->field(0)->setFocus();
    input->field(0)->selectAll();
    type(0, "10.0.0.5");
    EXPECT_EQ(input->text(), "10.0.0.5");
}

TEST_F(Input, WhatTheFieldsDoNotTakeIsRefusedInWords)
{
    QStringList refused;
    QObject::connect(input, &IPInput::inputRefused, [&](const QString& reason) { refused << reason; });
    type(3, "9999");
    EXPECT_EQ(input->field(3)->text(), "999");
    ASSERT_EQ(refused.size(), 1);
    EXPECT_TRUE(refused[0].contains("at most three digits")) << refused[0].toStdString();
    type(3, "\b");
    EXPECT_TRUE(input->refusal().isEmpty());
    type(3, "x");
    EXPECT_TRUE(input->refusal().contains("\"x\" was not taken"));
    // A paste that goes around the keys (menu, middle click, drop) meets the field's own check.
    input->field(1)->insert("2a");
    EXPECT_TRUE(input->field(1)->text().isEmpty());
    EXPECT_TRUE(input->refusal().contains("The text was not taken"));
    ASSERT_EQ(refused.size(), 3);
    // A whole address ends the refusal.
    input->setText(QString("10.1.2.3"));
    EXPECT_TRUE(input->refusal().isEmpty());
}

} // namespace
