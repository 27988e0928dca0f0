// Status line: one line of image size, cursor position, pixel colour and zoom.
#pragma once

#include <QLabel>
#include <QPointF>
#include <QSize>

class Statusbar : public QLabel {
    Q_OBJECT
public:
    struct StatusInformation {
        QSize size;
        QPointF pos;
        double red, green, blue;
        float zoom;
    };

    explicit Statusbar(QWidget* parent);
    ~Statusbar() override;
    void create(WId, bool, bool);
    void destroy(bool, bool);
    void updateInformation(StatusInformation info);
    QString text() const;
    static QString format(const StatusInformation& info);

private:
    QLabel* label_ = nullptr;
};
