// The statistics page: one row per opened camera, one column per chosen item or user feature.
#pragma once

#include "statistics_export.h"

#include <QMap>
#include <QTimer>
#include <QVector>
#include <QWidget>

// Forward declarations are enough here because the class holds these types only through pointers;
// code that calls through such a pointer must include the full header itself.
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QStandardItemModel;
class QMenu;
class Ui_statustable;
namespace stats {
class DeviceListUpdate;
class MyStatisticUpdateListener;
} // namespace stats
namespace panels {
class CameraReads;
class LanguageUpdate;
class CameraIdUpdate;
class ImageModeChange;
} // namespace panels

// The fixed items and the user's features are tracked apart, each with a list of names, a map from
// name to checkbox and a list of those shown. A change to one set has to keep its own list and map
// in step.
class STATISTICS_EXPORT StatusTable : public QWidget {
    Q_OBJECT

public:
    explicit StatusTable(QWidget* parent = nullptr);
    ~StatusTable() override;

    // Reads cameras through `reads` (kept by the caller) instead of the viewer logic.
    void setCameraReads(panels::CameraReads* reads);

    // Hands out the live model, not a copy, so an edit made through this pointer changes the
    // page's own data.
    QStandardItemModel* tableModel() const { return model; }
    // Gives null for an unknown key and adds no entry to the map, so the caller must test the
    // result.
    QCheckBox* itemBox(const QString& key) const { return itemBoxes.value(key); }
    QLineEdit* featureField() const { return featureEdit; }
    QLabel* tip() const { return tipLabel; }
    QWidget* panel() const { return panel_; }

signals:
    void languageUpdate(int language);

public slots:
    void allSelect(bool state);
    void handleCheckBoxStateChanged(int state);
    void DisplayInfo(QString camId);
    // The page's width that shows every column without scrolling.
    int widthForAllColumns() const;
    void onAddClicked();
    void onDeviceListUpdate(int source, QVector<QString> cards, QVector<QString> cams);
    void onLanguageUpdate(int language);
    void onToolbttonClicked();
    void onCameraldUpdate(QString src, QString dst);
    void onImageModeChange(QString id, int mode);
    void updateCustomInfo();

private:
    void UpdateDisplayList();
    void tableViewTranslate();
    QString languageConvert(const QString& key);
    int rowOf(const QString& shownId) const;
    void setBoxQuietly(QCheckBox* box, bool state);
    void removeFeature(const QString& name);

    Ui_statustable* ui;
    QStandardItemModel* model;
    stats::MyStatisticUpdateListener* statisticListener;
    stats::DeviceListUpdate* deviceListListener;
    panels::LanguageUpdate* languageListener;
    panels::CameraIdUpdate* cameraIdListener;
    panels::ImageModeChange* imageModeListener;
    // The list carries the order of the items; itemBoxes cannot, since a QMap iterates sorted by
    // key.
    QList<QString> itemKeys;
    QMap<QString, QCheckBox*> itemBoxes;
    QList<QString> shownItems;
    QList<QString> customFeatures;
    QMap<QString, QCheckBox*> customBoxes;
    QList<QString> shownCustom;
    QMap<QString, QString> deviceIds;
    int lineMode = 0;
    // Held by value, so it is destroyed together with the page and needs no delete.
    QTimer refreshTimer;
    // Borrowed from the caller of setCameraReads(), so that object must outlive its use here.
    panels::CameraReads* reads = nullptr;
    QWidget* panel_;
    QLabel* titleLabel;
    QLineEdit* featureEdit;
    QPushButton* addButton;
    QLabel* tipLabel;
    QWidget* customListWidget;
};
