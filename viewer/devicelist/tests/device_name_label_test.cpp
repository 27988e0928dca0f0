// The row's name label answers the size hints a plain label gives, for every text and font it may show.
#include "device_name_label.h"

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPicture>
#include <QPixmap>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Both labels in the same parent, so a style sheet or font set there reaches both.
struct LabelPair {
    // Declared first and so destroyed last: the labels leave their parent before it goes, which
    // would otherwise try to delete members.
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

// The entries strain different parts of text measuring: empty, very wide, shaped or right-to-left
// script, tabs, line breaks of several kinds, a lone < that is no markup, and trailing spaces.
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
    "trailing(SN1)   ",
    QString::fromUtf8("Kämera Łódź(SN12)"),
};

// A case of a table: what it sets on a label.
template <class Label> struct LabelCase {
    const char* what;
    // A plain function pointer is enough, as the cases capture nothing.
    void (*set)(Label&);
};

TEST(DeviceNameLabel, SizeHintsMatchAPlainLabelForEveryText)
{
    // One pair serves the whole table, so a size left over from the previous text would fail the
    // next comparison.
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
    // The font changes after hints were taken for the same text, so a size kept for the text alone
    // would be wrong here.
    labels.plain.setFont(big);
    labels.name.setFont(big);
    labels.expectSameHints("a larger font");
    LabelPair styled;
    // The font comes down from the parent's style sheet without a setFont call on either label.
    styled.parent.setStyleSheet("QLabel{font-size: 23px; font-weight: bold;}");
    styled.setText("Right(SN1235)");
    styled.expectSameHints("a style sheet's font");
}

QPixmap filledPixmap()
{
    // Unequal sides, different from the picture's 41 by 61, so swapped or mixed-up sizes do not go
    // unnoticed.
    QPixmap pixmap(37, 53);
    pixmap.fill(Qt::darkBlue);
    return pixmap;
}

QPicture drawnPicture()
{
    QPicture picture;
    QPainter painter(&picture);
    painter.drawRect(0, 0, 41, 61);
    return picture;
}

// LabelCase<QLabel> lets one function change both labels. QLabel's setters are not virtual, so the
// name label is changed through its base class and has to notice the new layout when it is asked
// for its hints.
TEST(DeviceNameLabel, LabelsLaidOutOtherwiseAnswerAsAPlainLabel)
{
    const LabelCase<QLabel> cases[] = {
        { "rich text", [](QLabel& l) { l.setText("<b>bold</b>(SN1)"); } },
        { "word wrap", [](QLabel& l) { l.setWordWrap(true); } },
        { "indent", [](QLabel& l) { l.setIndent(9); } },
        { "margin", [](QLabel& l) { l.setMargin(4); } },
        { "frame", [](QLabel& l) { l.setFrameShape(QFrame::Box); } },
        { "minimum width", [](QLabel& l) { l.setMinimumWidth(300); } },
        { "contents margins", [](QLabel& l) { l.setContentsMargins(3, 5, 7, 11); } },
        { "centred", [](QLabel& l) { l.setAlignment(Qt::AlignCenter); } },
        { "minimum size", [](QLabel& l) { l.setMinimumSize(10, 90); } },
        // A pixmap or a picture takes the text's place.
        { "pixmap", [](QLabel& l) { l.setPixmap(filledPixmap()); } },
        { "picture", [](QLabel& l) { l.setPicture(drawnPicture()); } },
    };
    for (const auto& c : cases) {
        LabelPair labels;
        labels.setText("a name that wraps when it may(SN1234)");
        c.set(labels.plain);
        c.set(labels.name);
        labels.expectSameHints(c.what);
    }
}

// What the label paints of itself, on white, and what its text drawn for the view paints.
struct Drawn {
    // Equal images mean that handing the text over to the view changes no pixel.
    QImage own, forView;
};

// A shown name label of a row's size.
struct ShownName {
    QWidget parent;
    DeviceNameLabel name { &parent };
    ShownName()
    {
        // A fixed size, so that the cases can overflow it on purpose: 60 wide letters go past 220
        // pixels and a 44 pixel font past 30.
        name.setGeometry(0, 0, 220, 30);
        name.setText("Left(SN1234)");
    }
};

Drawn drawBothWays(DeviceNameLabel& name)
{
    // With a margin around the label: a text drawn for the view stays within the label's place, as its own does.
    constexpr int kMargin = 40;
    const auto blank = [&name] {
        // For the 220 by 30 label this makes an image of 300 by 110.
        QImage image(name.size() + QSize(2 * kMargin, 2 * kMargin), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        return image;
    };
    const QPoint at(kMargin, kMargin);
    Drawn drawn { blank(), blank() };
    name.setTextDrawnByView(false);
    // Empty render flags leave out the window background and child widgets, so what lands on the
    // white is the label's own painting.
    name.render(&drawn.own, at, QRegion(), QWidget::RenderFlags());
    name.setTextDrawnByView(true);
    // The label leaves its text out of its own paint then.
    name.render(&drawn.forView, at, QRegion(), QWidget::RenderFlags());
    // Checked before drawText runs, since text painted both by the label and for the view could
    // pass for a single drawing.
    EXPECT_EQ(drawn.forView, blank());
    QPainter painter(&drawn.forView);
    // Moves the painter's origin to the label's top left corner, the place render() was given. No
    // clip is set here, so text that drawText lets run past the label shows up in the margin and
    // fails the comparison.
    painter.translate(at);
    name.drawText(painter);
    return drawn;
}

// The label measured and drawn once, as a row laid out and shown is, before the case changes it.
void measuredAndDrawn(DeviceNameLabel& name)
{
    // Both results are thrown away; the calls give the label the chance to keep sizes or laid out
    // text that the case then makes stale.
    name.sizeHint();
    QImage image(name.size(), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    name.drawText(painter);
}

TEST(DeviceNameLabel, TextDrawnForTheViewIsTheLabelsOwnToThePixel)
{
    const LabelCase<DeviceNameLabel> cases[] = {
        { "plain", [](DeviceNameLabel&) {} },
        { "right to left", [](DeviceNameLabel& l) { l.setText(QString::fromUtf8("كاميرا(SN5)")); } },
        { "Chinese", [](DeviceNameLabel& l) { l.setText(QString::fromUtf8("相机一号(SN77)")); } },
        { "wider than the label", [](DeviceNameLabel& l) { l.setText(QString(60, 'W')); } },
        { "disabled", [](DeviceNameLabel& l) { l.setEnabled(false); } },
        { "right aligned", [](DeviceNameLabel& l) { l.setAlignment(Qt::AlignRight | Qt::AlignBottom); } },
        { "contents margins", [](DeviceNameLabel& l) { l.setContentsMargins(7, 3, 0, 5); } },
        { "own colour",
            [](DeviceNameLabel& l) {
                QPalette palette = l.palette();
                // QLabel takes its text colour from this palette role.
                palette.setColor(QPalette::WindowText, Qt::darkRed);
                l.setPalette(palette);
            } },
        { "style sheet font", [](DeviceNameLabel& l) { l.parentWidget()->setStyleSheet("QLabel{font-size: 19px;}"); } },
        { "right to left layout", [](DeviceNameLabel& l) { l.setLayoutDirection(Qt::RightToLeft); } },
        { "centred", [](DeviceNameLabel& l) { l.setAlignment(Qt::AlignCenter); } },
        { "wider than the label, right aligned",
            [](DeviceNameLabel& l) {
                l.setText(QString(60, 'W'));
                l.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            } },
        { "trailing spaces", [](DeviceNameLabel& l) { l.setText("Left(SN1234)   "); } },
        { "trailing spaces, right aligned",
            [](DeviceNameLabel& l) {
                l.setText("Left(SN1234)   ");
                l.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            } },
        { "taller than the label",
            [](DeviceNameLabel& l) {
                QFont font = l.font();
                font.setPixelSize(44);
                l.setFont(font);
            } },
        { "beyond ASCII", [](DeviceNameLabel& l) { l.setText(QString::fromUtf8("Kämera Łódź(SN12)")); } },
        { "underlined",
            [](DeviceNameLabel& l) {
                QFont font = l.font();
                font.setUnderline(true);
                l.setFont(font);
            } },
        { "renamed after it was drawn",
            [](DeviceNameLabel& l) {
                // Anything kept for the old name must not be drawn after the new one is set.
                measuredAndDrawn(l);
                l.setText("Right(SN99)");
            } },
        { "font changed after it was drawn",
            [](DeviceNameLabel& l) {
                measuredAndDrawn(l);
                QFont font = l.font();
                font.setPixelSize(21);
                l.setFont(font);
            } },
    };
    for (const auto& c : cases) {
        ShownName shown;
        DeviceNameLabel& name = shown.name;
        c.set(name);
        shown.parent.show();
        // A hidden label keeps its text to itself, as the next test shows, so the comparison needs
        // a visible one.
        ASSERT_TRUE(name.isVisible());
        const Drawn drawn = drawBothWays(name);
        // drawBothWays leaves the request switched on, so this also confirms that the label
        // accepts it with the case's settings.
        EXPECT_TRUE(name.textDrawnByView()) << c.what;
        EXPECT_EQ(drawn.forView, drawn.own) << c.what;
    }
}

// setTextDrawnByView is a request and textDrawnByView the label's answer. For content or a layout
// that the label draws in another way, the answer has to be no even though the view asked, or the
// text would be drawn wrongly or lost.
TEST(DeviceNameLabel, TextsTheLabelDrawsOtherwiseStayItsOwn)
{
    const LabelCase<DeviceNameLabel> cases[] = {
        { "rich text", [](DeviceNameLabel& l) { l.setText("<b>bold</b>(SN1)"); } },
        { "selectable", [](DeviceNameLabel& l) { l.setTextInteractionFlags(Qt::TextSelectableByMouse); } },
        { "framed", [](DeviceNameLabel& l) { l.setFrameShape(QFrame::Box); } },
        { "word wrap", [](DeviceNameLabel& l) { l.setWordWrap(true); } },
        { "two lines", [](DeviceNameLabel& l) { l.setText("two\nlines"); } },
        { "pixmap", [](DeviceNameLabel& l) { l.setPixmap(filledPixmap()); } },
        { "picture", [](DeviceNameLabel& l) { l.setPicture(drawnPicture()); } },
        { "hidden", [](DeviceNameLabel& l) { l.hide(); } },
        { "not asked", [](DeviceNameLabel& l) { l.setTextDrawnByView(false); } },
    };
    for (const auto& c : cases) {
        ShownName shown;
        DeviceNameLabel& name = shown.name;
        // Asked before the case changes the label, so an answer that was yes has to turn to no on
        // the change.
        name.setTextDrawnByView(true);
        shown.parent.show();
        c.set(name);
        EXPECT_FALSE(name.textDrawnByView()) << c.what;
    }
}

} // namespace
