// The about dialog: product name and version on a frameless card that is dragged by its title.
#pragma once

#include "dialogkit/frame_mouse.h"

#include <QDialog>
#include <memory>

namespace Ui {
class AboutWidget;
}

class AboutWidget : public QDialog {
    Q_OBJECT

public:
    explicit AboutWidget(QWidget* parent = nullptr);
    ~AboutWidget() override;

    void setVersion(const QString& version);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    std::unique_ptr<Ui::AboutWidget> ui_;
    lyx::frame::TitleDrag titleDrag_;
};
