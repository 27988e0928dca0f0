// A tool-bar button of the viewer: an icon above (or beside) a caption, an optional pull-down arrow.
#pragma once

#include <QColor>
#include <QPixmap>
#include <QWidget>
#include <memory>

// Declares a widget that keeps its own icon, caption, style and colours and handles mouse and
// paint events itself instead of deriving from a Qt button; its owner reacts to the clicked()
// signal.
class QLabel;

class CToolWidget : public QWidget {
    Q_OBJECT

public:
    enum ToolWidetStyle {
        IconAboveText = 0,
        IconBesideText = 1,
    };

    explicit CToolWidget(ToolWidetStyle style = IconAboveText, QWidget* parent = nullptr);
    CToolWidget(
        const QPixmap& icon, const QString& text, ToolWidetStyle style = IconAboveText, QWidget* parent = nullptr);
    ~CToolWidget() override;

    void setText(const QString& text);
    QString text() const { return text_; }
    void setIcon(const QPixmap& icon);
    void setDownIconShowEnable(bool show);
    void setCurrentColor(const QColor& color);
    QColor currentColor() const { return current_; }

signals:
    void clicked();

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap icon_;
    QString text_;
    ToolWidetStyle style_;
    // The fourth number is alpha: 153 of 255 is 60 %, so this is the grey of pressed_ with 40 % of
    // the background showing through.
    QColor hover_ { 216, 216, 216, 153 };
    QColor pressed_ { 216, 216, 216 };
    QColor normal_ { 240, 240, 240 };
    QColor current_ { 240, 240, 240 };
    bool pressedInside_ = false;
    // The three pointers and style_ have no default here, so both constructors must set them.
    QLabel* lbIcon_;
    QLabel* lbText_;
    QWidget* wdgIcon_;
};
