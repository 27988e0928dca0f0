// The real status bar: item selection menu, labels of the focused camera and the user features.
#pragma once

#include "statusbar_export.h"

#include <QMap>
#include <QStatusBar>
#include <QTimer>

// Declares the status bar that shows values of one camera at a time and lets the user choose which
// ones through check boxes in a menu. Each box is looked up by a text key, with the built-in items
// and the features typed by the user kept in separate maps. Camera ids arrive through the slots,
// and currentCameraId holds a single one. The width helpers exist because the labels have to share
// whatever room the bar has.
class CustomLabel;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;
class QWidgetAction;
class MyStatisticUpdateListener;
class FocusDev;
class DeviceStatus;
namespace panels {
class CameraReads;
class LanguageUpdate;
class ImageModeChange;
} // namespace panels

class STATUSBAR_EXPORT SubStatusBar : public QStatusBar {
    Q_OBJECT

public:
    explicit SubStatusBar(QWidget* parent = nullptr);
    ~SubStatusBar() override;

    // Reads cameras through `reads` (kept by the caller) instead of the viewer logic.
    void setCameraReads(panels::CameraReads* reads);

    QMenu* menu() const { return selectMenu; }
    QLineEdit* featureField() const { return featureEdit; }
    QLabel* tip() const { return tipLabel; }
    // An unknown key gives nullptr, because QMap::value returns a default-constructed pointer and
    // inserts nothing. Callers must check before using the box; featureBox behaves the same way.
    QCheckBox* itemBox(const QString& key) const { return itemBoxes.value(key); }
    QCheckBox* featureBox(const QString& name) const { return customBoxes.value(name); }
    void updateDispalyLabels(int width);

public slots:
    void handleCheckBoxStateChanged(bool state);
    void allSelect(bool state);
    void onAddParamterClicked();
    QStringList getDisplayList(bool customNeed = false);
    void DisplayInfo(QString camId, bool imageWndInfo);
    void FocusDevChange(int type, QString CamId);
    void OnDeviceStatusChange(int source, QString CamId);
    void DevStatisticUpdated(QString camId, bool imageWndInfo);
    void updateCustomInfo();
    QString getTwoDecimal(QString value);
    void onImageModeChange(QString id, int mode);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void initLabels();
    void resizeLabelWidth(int width);
    // Whether every ticked label keeps at least its short caption at the bar's width.
    bool captionsFit();
    void retranslate();
    void removeFeature(const QString& name);
    CustomLabel* label(const QString& name) const;

    QToolButton* toolButton;
    QMenu* selectMenu;
    QWidgetAction* itemsAction;
    QWidgetAction* editAction;
    QWidgetAction* tipAction;
    QWidgetAction* customListAction;
    QLabel* titleLabel;
    QLineEdit* featureEdit;
    QPushButton* addButton;
    QLabel* tipLabel;
    QWidget* customListWidget;
    // This class and several below are merely forward-declared here, so code that deletes or calls
    // them needs their full headers.
    MyStatisticUpdateListener* statisticListener;
    FocusDev* focusListener;
    panels::LanguageUpdate* languageListener;
    DeviceStatus* deviceListListener;
    panels::ImageModeChange* imageModeListener;
    QString currentCameraId;
    // A QMap walks its keys in sorted order, so any other order of the items has to come from this
    // list.
    QList<QString> itemKeys;
    QMap<QString, QCheckBox*> itemBoxes;
    QVector<CustomLabel*> fixedLabels;
    QList<QString> customFeatures;
    QMap<QString, QCheckBox*> customBoxes;
    QMap<QString, CustomLabel*> customLabels;
    // Held by value, so the timer stops and goes away together with the bar.
    QTimer refreshTimer;
    // Null until setCameraReads is called. The pointer is borrowed, so the object must outlive its
    // use here.
    panels::CameraReads* reads = nullptr;
    int lineMode = 0;
};
