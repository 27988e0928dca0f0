// A row of two groups that puts the second under the first while its widget is too narrow for both.
#pragma once

#include <QObject>

class QBoxLayout;
class QLayout;
class QWidget;

namespace paramwnd {

class WrappingRow : public QObject {
public:
    // `row` holds `first` and `second` and lies on `owner`, whose resizes it follows.
    WrappingRow(QBoxLayout* row, QLayout* first, QLayout* second, QWidget* owner);
    // Lays the row out again for the owner's width, after the groups' contents changed.
    void update();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QBoxLayout* row_;
    QLayout* first_;
    QLayout* second_;
    QWidget* owner_;
    int spacing_;
};

} // namespace paramwnd
