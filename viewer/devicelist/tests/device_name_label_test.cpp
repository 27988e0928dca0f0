// The row's name label answers the size hints a plain label gives, for every text and font it may show.
#include "device_name_label.h"

#include <QLabel>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Both labels in the same parent, so a style sheet or font set there reaches both.
struct LabelPair {
    QWidget parent;
    QLabel plain { &parent };
    DeviceNameLabel name { &parent };
    void setText(const QString& text)
    {
        plain.setText(text);
        name.setText(text);
    }
    void expectSameHints(const QString& what) const
    {
        EXPECT_EQ(name.sizeHint(), plain.sizeHint()) << what.toStdString();
        EXPECT_EQ(name.minimumSizeHint(), plain.minimumSizeHint()) << what.toStdString();
    }
};

const QString kTexts[] = {
    "",
    "A",
    "Cam0(SN0)",
    "Left(SN1234)",
    "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW(SN99999999)",
    "with spaces and  two(SN 7)",
    "fi ffl AV To(SN1)", // ligatures and kerning pairs
    QString::fromUtf8("相机一号(SN77)"),
    QString::fromUtf8("كاميرا(SN5)"), // right to left
    "tab\there(SN2)",
    "two\nlines(SN4)",
    "carriage\rreturn(SN6)",
    QString("line") + QChar(QChar::LineSeparator) + "separated(SN8)",
    "<not a tag(SN3)",
};

TEST(DeviceNameLabel, SizeHintsMatchAPlainLabelForEveryText)
{
    LabelPair labels;
    for (const QString& text : kTexts) {
        labels.setText(text);
        labels.expectSameHints(text);
    }
    // Back to a text measured before, as a refresh after a rename shows.
    labels.setText(kTexts[3]);
    labels.expectSameHints("again " + kTexts[3]);
}

TEST(DeviceNameLabel, FontsFromTheWidgetOrAStyleSheetAreMeasured)
{
    LabelPair labels;
    labels.setText("Left(SN1234)");
    labels.expectSameHints("default font");
    QFont big = labels.parent.font();
    big.setPointSize(big.pointSize() * 3);
    labels.plain.setFont(big);
    labels.name.setFont(big);
    labels.expectSameHints("a larger font");
    LabelPair styled;
    styled.parent.setStyleSheet("QLabel{font-size: 23px; font-weight: bold;}");
    styled.setText("Right(SN1235)");
    styled.expectSameHints("a style sheet's font");
}

TEST(DeviceNameLabel, LabelsLaidOutOtherwiseAnswerAsAPlainLabel)
{
    const struct {
        const char* what;
        void (*set)(QLabel&);
    } cases[] = {
        { "rich text", [](QLabel& l) { l.setText("<b>bold</b>(SN1)"); } },
        { "word wrap", [](QLabel& l) { l.setWordWrap(true); } },
        { "indent", [](QLabel& l) { l.setIndent(9); } },
        { "margin", [](QLabel& l) { l.setMargin(4); } },
        { "frame", [](QLabel& l) { l.setFrameShape(QFrame::Box); } },
        { "minimum width", [](QLabel& l) { l.setMinimumWidth(300); } },
        { "contents margins", [](QLabel& l) { l.setContentsMargins(3, 5, 7, 11); } },
        { "centred", [](QLabel& l) { l.setAlignment(Qt::AlignCenter); } },
        { "minimum size", [](QLabel& l) { l.setMinimumSize(10, 90); } },
    };
    for (const auto& c : cases) {
        LabelPair labels;
        labels.setText("a name that wraps when it may(SN1234)");
        c.set(labels.plain);
        c.set(labels.name);
        labels.expectSameHints(c.what);
    }
}

} // namespace
