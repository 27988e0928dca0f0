// Tool bar: thirteen image buttons whose clicks, presses and releases become signals.
#pragma once

#include <QLabel>

// Declares a label that owns a row of push buttons and passes their events on as its own named
// signals. A button's enum value is its index in the button array, in the visibility flags and in
// the table behind maskBit. create has to run before there are buttons; from then on visibility
// changes and resizes lay them out afresh, until destroy or the destructor removes them.
class QPushButton;

class ButtonToolbar : public QLabel {
    Q_OBJECT
public:
    enum PUSHBUTTON {
        LOADIMAGE = 0,
        ZOOMIN,
        ZOOMOUT,
        ZOOMFIT,
        ZOOMORG,
        DRAWLINE,
        DRAWRECT,
        DRAWRECT2,
        DRAWELLIPSE,
        DRAWCIRCLE,
        DRAWANNULAR,
        DRAWPOLYGON,
        DRAWPOINT,
        // Evaluates to 13 and sizes both arrays below, so a new button belongs before it.
        BUTTON_COUNT
    };
    // Bit of each button in the frame's button mask.
    static unsigned maskBit(int button);

    explicit ButtonToolbar(QWidget* parent);
    ~ButtonToolbar() override;
    // Hides QWidget's protected function of the same name. The three arguments are ignored, and a
    // slot that already holds a button keeps it.
    void create(unsigned long long, bool, bool);
    void destroy(bool, bool);
    void SetVisible(PUSHBUTTON button, bool visible);
    // Gives null for an index out of range, and for a valid one before create or after destroy.
    QPushButton* button(int i) const { return (i >= 0 && i < BUTTON_COUNT) ? buttons_[i] : nullptr; }

signals:
    // Signatures have to fit the QPushButton signal they relay: clicked passes a bool, pressed and
    // released pass nothing.
    void LoadImagePushButtonClicked(bool checked = false);
    void ZoomInPushButtonClicked(bool checked = false);
    void ZoomOutPushButtonClicked(bool checked = false);
    void ZoomFitPushButtonClicked(bool checked = false);
    void ZoomOrgPushButtonClicked(bool checked = false);
    void DrawLinePushButtonClicked(bool checked = false);
    void DrawRectPushButtonClicked(bool checked = false);
    void DrawRect2PushButtonClicked(bool checked = false);
    void DrawEllipsePushButtonClicked(bool checked = false);
    void DrawCirclePushButtonClicked(bool checked = false);
    void DrawAnnularPushButtonClicked(bool checked = false);
    void DrawPolygonPushButtonClicked(bool checked = false);
    void DrawAnylinePushButtonClicked(bool checked = false);
    void DrawAnyCloselinePushButtonClicked(bool checked = false);
    void DrawPointPushButtonClicked(bool checked = false);
    void LoadImagePushButtonReleased();
    void ZoomInPushButtonReleased();
    void ZoomOutPushButtonReleased();
    void ZoomFitPushButtonReleased();
    void ZoomOrgPushButtonReleased();
    void DrawLinePushButtonReleased();
    void DrawRectPushButtonReleased();
    void DrawRect2PushButtonReleased();
    void DrawEllipsePushButtonReleased();
    void DrawCirclePushButtonReleased();
    void DrawAnnularPushButtonReleased();
    void DrawPolygonPushButtonReleased();
    void DrawAnylinePushButtonReleased();
    void DrawPointPushButtonReleased();
    void LoadImagePushButtonPressed();
    void ZoomInPushButtonPressed();
    void ZoomOutPushButtonPressed();
    void ZoomFitPushButtonPressed();
    void ZoomOrgPushButtonPressed();
    void DrawLinePushButtonPressed();
    void DrawRectPushButtonPressed();
    void DrawRect2PushButtonPressed();
    void DrawEllipsePushButtonPressed();
    void DrawCirclePushButtonPressed();
    void DrawAnnularPushButtonPressed();
    void DrawPolygonPushButtonPressed();
    void DrawAnylinePushButtonPressed();
    void DrawPointPushButtonPressed();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QPushButton* CreateButton(int index, const QString& path);
    void placeButtons();

    QPushButton* buttons_[BUTTON_COUNT] = {};
    // Needs one true per button: a missing initialiser becomes false, and placeButtons would skip
    // that button until SetVisible turns it on.
    bool visible_[BUTTON_COUNT] = { true, true, true, true, true, true, true, true, true, true, true, true, true };
};
