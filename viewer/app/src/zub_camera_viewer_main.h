// The viewer's frameless main window: title, tool bar, work area, commands and reactions.
#pragma once

#include "language_tool_widget.h"
#include "listener_adapters.h"

#include <QMainWindow>
#include <QPointer>
#include <QSet>
#include <memory>

class LyxViewerImageWnd;
namespace Ui {
class ZUBCameraViewerMain;
}
namespace lyx {
class Clock;
}

class AuxPrograms;
class InOutNodeMapThread;
class CameraWnd;
class CBaseDialog;
class CMessageBox;
class CommandRunner;
class CToolWidget;
class DeviceListPane;
class MainWindowFrame;
class ParamterWnd;
class QAction;
class QMenu;
class QSplitter;
class QTranslator;
class ViewerService;

// What the window runs on; tests give fakes.
struct MainWindowSetup {
    ViewerService& service;
    lyx::Clock& clock;
    QString programDir; // auxiliary programs, translations and help documents are found here
};

class ZUBCameraViewerMain : public QMainWindow {
    Q_OBJECT

public:
    explicit ZUBCameraViewerMain(const MainWindowSetup& setup, QWidget* parent = nullptr);
    ~ZUBCameraViewerMain() override;

    // Camera and card commands, each behind a busy tip.
    void openCamera(QString id);
    void closeCamera(QString id);
    void openCard(QString id);
    void closeCard(QString id);
    void openCLCamera(QString id, QString protocol, QString port);
    void closeCLCamera(QString id);
    void camStartGrab(QString id);
    void camStopGrab(QString id);

    void setImgWndFullScreen(bool full);
    void popMenu(CToolWidget* tool, int kind);
    bool changeCheckBoxStatus(QAction* action);
    void switchLayout(int panes);
    QMenu* buildMenuForTest(int kind) { return buildMenu(kind); }

    // Runs `call` on a worker behind a busy tip with `text`; returns its result.
    int ExecuteOperateCamFunc(const QString& text, std::function<int()> call);

    QString recordedFocusId() const { return focusId_; }
    int recordedFocusType() const { return focusType_; }
    DeviceListPane* deviceList() const { return deviceList_; }
    CameraWnd* cameraWnd() const { return cameraWnd_; }
    LyxViewerImageWnd* imageWnd() const { return imageWnd_.get(); }
    AuxPrograms& auxPrograms() { return *aux_; }
    // The file dialog's answer; replaceable so tests choose files without a dialog.
    using FileChooser
        = std::function<QString(bool save, const QString& caption, const QString& defaultPath, const QString& filter)>;
    void setFileChooser(FileChooser chooser) { chooseFile_ = std::move(chooser); }

public slots:
    void onTitleClicked();
    // An image pane's button: 1 starts and 2 stops grabbing the pane's camera; other buttons are the pane's own.
    void onImageWndButtonClicked(int winId, QString camId, int buttonType);
    void onLanguageChanged(CLanguageToolWidget::Language lang);
    void onFoucusChanged(FOCUS_TYPE type, QString id);
    void onDeviceListUpdate(int source, QStringList cardList, QStringList camList, CompletionFlag finishPointer);
    void saveGeniCamXML(QString id);
    void exportElement();
    void importElement();
    void exportCardConfigFile(QString cardID);
    void importCardConfigFile(QString cardID);
    void showNetworkCardPropertySetting(QString cardId);
    void onFirmwareUpgradeActionClicked();
    void onOpenHelpDocumentFile();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void buildToolBar();
    void buildWorkArea();
    void wire();
    // A level-3 box with only its "Confirm" button.
    CMessageBox* errorBox(const QString& title, const QString& text);
    void showError(const QString& text);
    // Runs a device command behind its tip; on a non-zero result shows `failure` and answers false.
    bool runDeviceCommand(const QString& tip, const QString& failure, std::function<int()> call);
    void showSuccessTip(const QString& text, const QString& linkPath = {});
    void checkFilterDriver(const QString& cameraId);
    void setLayoutIcon(int panes, bool current);
    void showSettings(int tab);
    void showAbout();
    // The menu popMenu shows: 0 main menu, 1 layout menu, 2 help menu.
    QMenu* buildMenu(int kind);
    void styleMenus();
    QString defaultFileName();
    // Runs the attribute thread that `prepare` set up behind a busy tip; true when it reported success.
    bool runAttributeThread(const QString& text, const std::function<void(InOutNodeMapThread&)>& prepare);

    ViewerService& service_;
    lyx::Clock& clock_;
    QString programDir_;
    std::unique_ptr<DeviceListUpdate> deviceListAdapter_;
    std::unique_ptr<FocusUpdate> focusAdapter_;
    QSplitter* splitter_ = nullptr;
    DeviceListPane* deviceList_ = nullptr;
    CameraWnd* cameraWnd_ = nullptr;
    std::unique_ptr<LyxViewerImageWnd> imageWnd_;
    ParamterWnd* paramWnd_ = nullptr;
    QPointer<CBaseDialog> logDialog_;
    QPointer<CBaseDialog> statisticsDialog_;
    QString focusId_;
    // Cameras whose loss the user was told of; told again only after they came back and were lost anew.
    QSet<QString> lostCameras_;
    int focusType_ = 0;
    QTranslator* translator_ = nullptr;
    AuxPrograms* aux_ = nullptr;
    std::unique_ptr<Ui::ZUBCameraViewerMain> ui_;
    MainWindowFrame* frame_ = nullptr;
    std::unique_ptr<CommandRunner> runner_;
    FileChooser chooseFile_;
    // The last attribute export or import; replaced by the next one.
    std::unique_ptr<InOutNodeMapThread> attrThread_;
    QString attrFolder_; // where the last attribute file was exported: the import starts there
};
