// The log page: record store, filter proxy, time sorting header, empty-view text and the adapters.
#pragma once

#include "logdialog_export.h"

#include <QHeaderView>
#include <QMap>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QWidget>
#include <functional>

class QStandardItemModel;
class Ui_Form;
class MyLoggerUpdate;
namespace panels {
class LanguageUpdate;
class CameraIdUpdate;
} // namespace panels

class LOGDIALOG_EXPORT MySortFilterProxyModel : public QSortFilterProxyModel {
    Q_OBJECT

public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    void setComboboxText(const QString& t) { comboboxText = t; }
    void setCheckBoxInfo(const QString& t) { checkBoxInfo = t; }
    void setCheckBoxError(const QString& t) { checkBoxError = t; }
    void setCheckBoxWarning(const QString& t) { checkBoxWarning = t; }
    void setCheckBoxDeadLy(const QString& t) { checkBoxDeadLy = t; }
    void refilter() { invalidateFilter(); }

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override;

private:
    QString comboboxText;
    QString checkBoxInfo = "Info";
    QString checkBoxError = "Error";
    QString checkBoxWarning = "Warning";
    QString checkBoxDeadLy = "Deadly";
};

class CTableView : public QTableView {
public:
    using QTableView::QTableView;
    int language = 0;

protected:
    void paintEvent(QPaintEvent* event) override;
};

class CustomHeaderView : public QHeaderView {
public:
    using QHeaderView::QHeaderView;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
};

class LOGDIALOG_EXPORT LogInterface : public QWidget {
    Q_OBJECT

public:
    // The store keeps this many records; the oldest go first. A record costs about 1.5 KB and each one
    // added costs time in proportion to those held: 10,000 keep both to 15 MB and about a millisecond.
    static constexpr int kMaxRecords = 10000;

    explicit LogInterface(QWidget* parent = nullptr, int maxRecords = kMaxRecords);
    ~LogInterface() override;

    Ui_Form* form() const { return ui; }
    QStandardItemModel* records() const { return model; }
    MySortFilterProxyModel* proxy() const { return proxyModel; }
    // Writes every stored record to `path`; false when the file cannot be written.
    bool exportCsv(const QString& path) const;
    // The save dialog's answer; replaceable so tests choose files without a dialog.
    void setFileChooser(std::function<QString()> chooser) { chooseFile_ = std::move(chooser); }

signals:
    void languageChanged(int language);

public slots:
    void addLog(QString CamId, QString InfoType, QString Info);
    void on_ClearBtn_clicked();
    void on_SaveBtn_clicked();
    void on_DevCombobox_currentIndexChanged(QString text);
    void onCheckBoxChange(bool status);
    void SortOrder(int column);
    void retranslate(int language);
    void onCameraIdChanged(QString srcId, QString dstId);

private:
    void intsertModel(int row, QString device, QString time, QString level, QString text);
    void showInLanguage(int row);
    void setHeaderTexts();

    Ui_Form* ui;
    QStandardItemModel* model;
    MySortFilterProxyModel* proxyModel;
    MyLoggerUpdate* loggerListener;
    panels::LanguageUpdate* languageListener;
    panels::CameraIdUpdate* cameraIdListener;
    // Each device's id as first seen, to the id it shows now.
    QMap<QString, QString> deviceIds;
    int maxRecords_;
    std::function<QString()> chooseFile_;
};
