// ImageMultiSaveInfoWidget: the translucent panel over a pane while a series or a recording runs.
#pragma once

#include <QTimer>
#include <QWidget>
#include <memory>

namespace Ui {
class ImageMultiSaveInfoWidget;
}

namespace imagewnd {

class ImageMultiSaveInfoWidget : public QWidget {
    Q_OBJECT
public:
    explicit ImageMultiSaveInfoWidget(QWidget* parent = nullptr);
    // Defined in the source file, because the unique_ptr can delete the form only where its class
    // is complete.
    ~ImageMultiSaveInfoWidget() override;
    void setTotalCount(unsigned int total);
    void setCacheUsageRate(unsigned char rate);
    void setHasDealCount(unsigned int count);
    void setDiscardCount(unsigned int count);
    void setVideoRecordMode();
    void retranslate();
    static QString secondsToTime(int seconds);

    std::unique_ptr<Ui::ImageMultiSaveInfoWidget> ui;
    // Ticks once a second after setVideoRecordMode and stays idle for a picture series.
    QTimer clock;

public slots:
    void onTimeout();

private:
    // The last values shown, kept as numbers for rebuilding the labels in another language.
    unsigned int total_ = 0;
    unsigned char usage_ = 0;
    unsigned int processed_ = 0;
    unsigned int discarded_ = 0;
    // Recording time in seconds, raised by one at each tick.
    unsigned int elapsed_ = 0;
};

} // namespace imagewnd
