// Image2DWnd: a pane's 2D body, the tool strip above the image view, and the view's read-out texts.
#pragma once

#include <QImage>
#include <QString>
#include <QWidget>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

class KwoImageWnd;
class LyxImage;
class ImageWndService;
class QPushButton;
class QVBoxLayout;
namespace Ui {
class Image2DWnd;
}

namespace imagewnd {

// The tool strip rules, shared by the view and the pane.
QString toolStripStyleSheet();

// "%.<precision>f" in 24 bytes: longer numbers are cut to 23 characters.
std::string ToStringWithPrecision(double value, int precision);

// Read-outs of all views together at most every 50 ms; the clock can be replaced by tests.
class ReadoutThrottle {
public:
    using Clock = std::function<std::chrono::milliseconds()>;
    static ReadoutThrottle& shared();
    void setClock(Clock clock);
    bool due();

private:
    ReadoutThrottle();
    Clock clock_;
    std::chrono::milliseconds last_;
};

class Image2DWnd : public QWidget {
    Q_OBJECT
public:
    Image2DWnd(ImageWndService& service, QWidget* parent = nullptr);
    ~Image2DWnd() override;

    void showImage(QImage& image);
    void showImage(LyxImage& image);
    void getImage(QImage* image);
    void getImage(LyxImage* image);
    void resetWnd();
    void retranslate();
    QSize getImageWndSize() const;

    KwoImageWnd* view() const { return imageView; }

    QString viewCameraId;
    QPushButton* btnGreyHistogram;
    QPushButton* btnMultiSave;
    QPushButton* btnRecording;
    QPushButton* btnRestore;
    QPushButton* btnSingleSave;
    QPushButton* btnStartGrab;
    QPushButton* btnStopGrab;
    QPushButton* btnCross;
    QPushButton* btnGrid;
    QPushButton* btnMeasure;
    QPushButton* btnCrossConfig;
    QPushButton* btnGridConfig;
    QPushButton* btnZoomIn;
    QPushButton* btnZoomOut;
    QVBoxLayout* verticalLayout;
    QWidget* wdg2DToolSingle;
    QWidget* wdg2DImageWnd;

signals:
    void mousePress();

public slots:
    void ZoomIn();
    void ZoomOut();
    void Zoom100();
    void ZoomFit();
    void ZoomFitWnd();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onImgInfo(double x, double y, int red, int green, int blue, float zoom);

    ImageWndService& service_;
    KwoImageWnd* imageView = nullptr;
    QImage logoImage;
    // While the logo stands in for a frame, the cursor read-outs report nothing.
    bool showingLogo = true;
    std::unique_ptr<Ui::Image2DWnd> ui;
};

} // namespace imagewnd
