// Every tool and action of the viewer in one singleton: the main window places, wires and enables them.
#pragma once

#include <QString>
#include <QVector>
#include <utility>

class CLanguageToolWidget;
class CToolWidget;
class QAction;

// The PDF documents of a help folder as (file name, full path), sorted by name ignoring case.
QVector<std::pair<QString, QString>> listHelpDocuments(const QString& folder);

class CommandTool {
public:
    static CommandTool* getInstance();
    static void realse();
    // The folder searched for help documents by the next instance; the program's "help" folder by default.
    static void setHelpFolder(const QString& folder);

    // Re-sets every caption and action text through the translation context "CommandTool".
    void retranslate();

    CToolWidget* menuTool = nullptr;
    CToolWidget* importAttributeTool = nullptr;
    CToolWidget* exportAttributeTool = nullptr;
    CToolWidget* layoutTool = nullptr;
    CToolWidget* fullScreenTool = nullptr;
    CToolWidget* logTool = nullptr;
    CToolWidget* statisticsTool = nullptr;
    CToolWidget* settingTool = nullptr;
    CToolWidget* helpTool = nullptr;
    CToolWidget* exportXmlTool = nullptr;
    CToolWidget* importImageTool = nullptr;
    CToolWidget* monitorTool = nullptr;
    CLanguageToolWidget* languageTool = nullptr;

    QAction* fileAction = nullptr;
    QAction* viewAction = nullptr;
    QAction* settingAction = nullptr;
    QAction* toolsAction = nullptr;
    QAction* helpAction = nullptr;
    QAction* importAttributeAction = nullptr;
    QAction* exportAttributeAction = nullptr;
    QAction* importImageAction = nullptr;
    QAction* exportGenICamXmlAction = nullptr;
    QAction* deviceListAction = nullptr;
    QAction* deviceDetailAction = nullptr;
    QAction* commonAttributeAction = nullptr;
    QAction* allAttributeAction = nullptr;
    QAction* imageSaveAction = nullptr;
    QAction* videoAction = nullptr;
    QAction* cacheOptionAction = nullptr;
    QAction* projectSettingAction = nullptr;
    QAction* cameraResetAction = nullptr;
    QAction* driverManagerAction = nullptr;
    QAction* bandwidthManagerAction = nullptr;
    QAction* nicManagerAction = nullptr;
    QAction* logAction = nullptr;
    QAction* statisticsAction = nullptr;
    QAction* firmwareUpgradeAction = nullptr;
    QAction* ipConfigAction = nullptr;
    QAction* singleLayoutAction = nullptr;
    QAction* twoLayoutAction = nullptr;
    QAction* fourLayoutAction = nullptr;
    QAction* nineLayoutAction = nullptr;
    QAction* sixteenLayoutAction = nullptr;
    QAction* aboutAction = nullptr;
    QAction* helpDocumentAction = nullptr;

    QVector<QAction*> helpDocumentActions;

    // The layout action of a pane count (1, 2, 4, 9, 16) and the resource name of its icons; null otherwise.
    QAction* layoutAction(int panes, QString* iconName = nullptr) const;

private:
    CommandTool();
    ~CommandTool();
};
