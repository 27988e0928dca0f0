// The page's tab widget: tabs share the full width and are drawn as text over a coloured underline.
#pragma once

#include <QColor>
#include <QTabBar>
#include <QTabWidget>

namespace paramwnd {

class CTabBar : public QTabBar {
public:
    explicit CTabBar(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    QSize tabSizeHint(int index) const override;

private:
    QColor m_underlineColor { 220, 220, 220 };
    QColor m_hoverColor { 93, 189, 147 };
    QColor m_selectedColor { 93, 189, 147 };
    int m_underlineWidth = 4;
    int m_hoverWidth = 4;
    int m_selectedWidth = 5;
    int m_tabHeight = 40;
};

class CTabWidget : public QTabWidget {
    Q_OBJECT

public:
    explicit CTabWidget(QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent* event) override;
};

} // namespace paramwnd
