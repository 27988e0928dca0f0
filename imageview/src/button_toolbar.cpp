// Tool bar: the button table (image, mask bit, signals) and the left-to-right layout.
#include "button_toolbar.h"

#include <QIcon>
#include <QPushButton>

namespace {

// Builds a row of icon buttons from a constant table and relays their events as tool-bar signals.
// Each table row ties an image and a mask bit to three member signals, and the row number is the
// button's index everywhere else. create makes the buttons and connects them, SetVisible and
// resizeEvent both end in placeButtons, which packs the shown ones from the left, and destroy
// frees them.
struct ButtonRow {
    const char* image;
    unsigned mask;
    void (ButtonToolbar::*clicked)(bool);
    void (ButtonToolbar::*pressed)();
    void (ButtonToolbar::*released)();
};

// The stem is pasted into three signal names, so a row compiles only if the class has Clicked,
// Pressed and Released signals with that stem.
#define LYX_BUTTON(stem, image, mask)                                                                                  \
    {                                                                                                                  \
        image, mask, &ButtonToolbar::stem##PushButtonClicked, &ButtonToolbar::stem##PushButtonPressed,                 \
            &ButtonToolbar::stem##PushButtonReleased                                                                   \
    }
// Rows must stand in PUSHBUTTON order, because maskBit and create index the table by the enum
// value; a swapped pair would get each other's icon, mask bit and signals.
const ButtonRow kButtons[ButtonToolbar::BUTTON_COUNT] = {
    LYX_BUTTON(LoadImage, ":/res/open.bmp", 0x80000000u),
    LYX_BUTTON(ZoomIn, ":/res/zoom in.bmp", 0x40000000u),
    LYX_BUTTON(ZoomOut, ":/res/zoom out.bmp", 0x20000000u),
    LYX_BUTTON(ZoomFit, ":/res/zoom fit.bmp", 0x10000000u),
    LYX_BUTTON(ZoomOrg, ":/res/zoom 11.bmp", 0x08000000u),
    LYX_BUTTON(DrawLine, ":/res/line.bmp", 0x00800000u),
    LYX_BUTTON(DrawRect, ":/res/rectangle.bmp", 0x04000000u),
    LYX_BUTTON(DrawRect2, ":/res/rectangle2.bmp", 0x00040000u),
    LYX_BUTTON(DrawEllipse, ":/res/Oval.bmp", 0x01000000u),
    LYX_BUTTON(DrawCircle, ":/res/Circle.bmp", 0x00020000u),
    LYX_BUTTON(DrawAnnular, ":/res/Bicyclic.bmp", 0x02000000u),
    LYX_BUTTON(DrawPolygon, ":/res/polygon.bmp", 0x00400000u),
    LYX_BUTTON(DrawPoint, ":/res/point.bmp", 0x00100000u),
};
#undef LYX_BUTTON

} // namespace

unsigned ButtonToolbar::maskBit(int button)
{
    // maskBit(1) gives 0x40000000; an index outside 0 to 12 gives 0, which matches nothing when a
    // caller tests it against a mask.
    return (button >= 0 && button < BUTTON_COUNT) ? kButtons[button].mask : 0u;
}

ButtonToolbar::ButtonToolbar(QWidget* parent)
    : QLabel(parent)
{
}

ButtonToolbar::~ButtonToolbar()
{
    destroy(true, true);
}

QPushButton* ButtonToolbar::CreateButton(int, const QString& path)
{
    auto* b = new QPushButton(this);
    b->setIcon(QIcon(path));
    return b;
}

void ButtonToolbar::create(unsigned long long, bool, bool)
{
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Sunken);
    for (int i = 0; i < BUTTON_COUNT; ++i)
        if (!buttons_[i])
            buttons_[i] = CreateButton(i, kButtons[i].image);
    for (int i = 0; i < BUTTON_COUNT; ++i)
        connect(buttons_[i], &QPushButton::clicked, this, kButtons[i].clicked);
    for (int i = 0; i < BUTTON_COUNT; ++i)
        connect(buttons_[i], &QPushButton::pressed, this, kButtons[i].pressed);
    for (int i = 0; i < BUTTON_COUNT; ++i)
        connect(buttons_[i], &QPushButton::released, this, kButtons[i].released);
}

void ButtonToolbar::destroy(bool, bool)
{
    for (auto& b : buttons_) {
        if (!b)
            continue;
        b->setParent(nullptr);
        delete b;
        // The null lets destroy run twice, as happens when the owner calls it before deleting the
        // tool bar.
        b = nullptr;
    }
}

void ButtonToolbar::SetVisible(PUSHBUTTON button, bool visible)
{
    if (button < 0 || button >= BUTTON_COUNT || !buttons_[button])
        return;
    buttons_[button]->setVisible(visible);
    // Kept apart from QWidget::isVisible, which is false for a child while its parent is hidden
    // and would drop the button from the layout.
    visible_[button] = visible;
    placeButtons();
}

void ButtonToolbar::placeButtons()
{
    const int h = height();
    int k = 0;
    for (int i = 0; i < BUTTON_COUNT; ++i) {
        if (!buttons_[i] || !visible_[i])
            continue;
        // At a height of 40 the third shown button (k = 2) sits at x = 81, 40 wide and 37 high.
        // Hidden buttons leave no gap, since k counts shown ones.
        buttons_[i]->setGeometry(k * h + 1, 1, h, h - 3);
        ++k;
    }
}

void ButtonToolbar::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    for (auto* b : buttons_)
        if (b)
            b->setIconSize(QSize(height(), height()));
    placeButtons();
}
