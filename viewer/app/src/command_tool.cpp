// The command singleton: tools and actions built from one table, help documents, re-translation.
#include "command_tool.h"

#include "language_tool_widget.h"
#include "tool_widget.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QMutex>

namespace {

// Builds the viewer's tools and actions from constant tables whose rows tie a CommandTool member
// to its text and icon. The constructor, the destructor and retranslate() walk the same tables, so
// a new row gets its member created, translated and deleted, while a member without a row stays
// null. The single instance is made by the first getInstance() and deleted by realse(). The help
// folder is read only during construction, so setHelpFolder() has to come before it. The language
// tool and the help document actions stand outside the tables and are handled by hand.
struct ToolSpec {
    CToolWidget* CommandTool::*member;
    const char* text;
    const char* icon;
};

// Unlike a tool row, an action row may have a null icon; the constructor tests for it before
// building the QIcon.
struct ActionSpec {
    QAction* CommandTool::*member;
    const char* text;
    const char* icon;
};

// In construction order.
const ToolSpec kTools[] = {
    { &CommandTool::menuTool, QT_TRANSLATE_NOOP("CommandTool", "Menu"), "tools/menu/normal.png" },
    { &CommandTool::importAttributeTool, QT_TRANSLATE_NOOP("CommandTool", "Import Attribute"),
        "tools/importConfig/normal.png" },
    { &CommandTool::exportAttributeTool, QT_TRANSLATE_NOOP("CommandTool", "Export Attribute"),
        "tools/exportConfig/normal.png" },
    { &CommandTool::layoutTool, QT_TRANSLATE_NOOP("CommandTool", "Layout"), "tools/layout/single_normal.png" },
    { &CommandTool::fullScreenTool, QT_TRANSLATE_NOOP("CommandTool", "Full Screen"), "tools/fullScreen/normal.png" },
    { &CommandTool::logTool, QT_TRANSLATE_NOOP("CommandTool", "Log"), "tools/log/normal.png" },
    { &CommandTool::statisticsTool, QT_TRANSLATE_NOOP("CommandTool", "Statistics"), "tools/deviceStatus/normal.png" },
    { &CommandTool::settingTool, QT_TRANSLATE_NOOP("CommandTool", "Setting"), "saveImageSet/normal.png" },
    { &CommandTool::helpTool, QT_TRANSLATE_NOOP("CommandTool", "Help"), "tools/help/normal.png" },
    { &CommandTool::exportXmlTool, QT_TRANSLATE_NOOP("CommandTool", "Export XML"), "tools/exportConfig/normal.png" },
    { &CommandTool::importImageTool, QT_TRANSLATE_NOOP("CommandTool", "Import Image"), "importImage/normal.png" },
    { &CommandTool::monitorTool, QT_TRANSLATE_NOOP("CommandTool", "Monitor"), "tools/monitor/normal.png" },
};

// Shared by the four view actions that the constructor also gives a "Status" property.
const char* const kCheckIcon = "tools/checkBox/select.png";

// The texts are the untranslated sources: QT_TRANSLATE_NOOP only marks a literal for extraction
// and leaves it as it is. Its context must stay equal to the one retranslate() looks up.
const ActionSpec kActions[] = {
    { &CommandTool::fileAction, QT_TRANSLATE_NOOP("CommandTool", "File"), "menu/file.png" },
    { &CommandTool::viewAction, QT_TRANSLATE_NOOP("CommandTool", "View"), "menu/view.png" },
    { &CommandTool::settingAction, QT_TRANSLATE_NOOP("CommandTool", "Setting"), "menu/setting.png" },
    { &CommandTool::toolsAction, QT_TRANSLATE_NOOP("CommandTool", "Tools"), "menu/tool.png" },
    { &CommandTool::helpAction, QT_TRANSLATE_NOOP("CommandTool", "Help"), "tools/help/normal.png" },
    { &CommandTool::importAttributeAction, QT_TRANSLATE_NOOP("CommandTool", "Import Attribute"), nullptr },
    { &CommandTool::exportAttributeAction, QT_TRANSLATE_NOOP("CommandTool", "Export Attribute"), nullptr },
    { &CommandTool::importImageAction, QT_TRANSLATE_NOOP("CommandTool", "Import Image"), nullptr },
    { &CommandTool::exportGenICamXmlAction, QT_TRANSLATE_NOOP("CommandTool", "Export GenICam XML"), nullptr },
    { &CommandTool::deviceListAction, QT_TRANSLATE_NOOP("CommandTool", "Device List"), kCheckIcon },
    { &CommandTool::deviceDetailAction, QT_TRANSLATE_NOOP("CommandTool", "Device Detail"), kCheckIcon },
    { &CommandTool::commonAttributeAction, QT_TRANSLATE_NOOP("CommandTool", "Common Attribute"), kCheckIcon },
    { &CommandTool::allAttributeAction, QT_TRANSLATE_NOOP("CommandTool", "All Attribute"), kCheckIcon },
    { &CommandTool::imageSaveAction, QT_TRANSLATE_NOOP("CommandTool", "Image Save"), nullptr },
    { &CommandTool::videoAction, QT_TRANSLATE_NOOP("CommandTool", "Video"), nullptr },
    { &CommandTool::cacheOptionAction, QT_TRANSLATE_NOOP("CommandTool", "Cache Option"), nullptr },
    { &CommandTool::projectSettingAction, QT_TRANSLATE_NOOP("CommandTool", "Project Setting"), nullptr },
    { &CommandTool::cameraResetAction, QT_TRANSLATE_NOOP("CommandTool", "Camera Reset"), nullptr },
    { &CommandTool::driverManagerAction, QT_TRANSLATE_NOOP("CommandTool", "Driver Manager"), nullptr },
    { &CommandTool::bandwidthManagerAction, QT_TRANSLATE_NOOP("CommandTool", "Bandwidth Manager"), nullptr },
    { &CommandTool::nicManagerAction, QT_TRANSLATE_NOOP("CommandTool", "NIC Manager"), nullptr },
    { &CommandTool::logAction, QT_TRANSLATE_NOOP("CommandTool", "Log"), nullptr },
    { &CommandTool::statisticsAction, QT_TRANSLATE_NOOP("CommandTool", "Statistics"), nullptr },
    { &CommandTool::firmwareUpgradeAction, QT_TRANSLATE_NOOP("CommandTool", "Firmware Upgrade"), nullptr },
    { &CommandTool::ipConfigAction, QT_TRANSLATE_NOOP("CommandTool", "IP Config"), nullptr },
    { &CommandTool::singleLayoutAction, QT_TRANSLATE_NOOP("CommandTool", "Single Layout"),
        "tools/layout/single_normal.png" },
    { &CommandTool::twoLayoutAction, QT_TRANSLATE_NOOP("CommandTool", "Two Layout"), "tools/layout/two_normal.png" },
    { &CommandTool::fourLayoutAction, QT_TRANSLATE_NOOP("CommandTool", "Four Layout"), "tools/layout/four_normal.png" },
    { &CommandTool::nineLayoutAction, QT_TRANSLATE_NOOP("CommandTool", "Nine Layout"), "tools/layout/nine_normal.png" },
    { &CommandTool::sixteenLayoutAction, QT_TRANSLATE_NOOP("CommandTool", "Sixteen Layout"),
        "tools/layout/sixteen_normal.png" },
    { &CommandTool::aboutAction, QT_TRANSLATE_NOOP("CommandTool", "About"), nullptr },
    { &CommandTool::helpDocumentAction, QT_TRANSLATE_NOOP("CommandTool", "Help Document"), nullptr },
};

// The name is the stem of the layout's icon files: "two" belongs to "tools/layout/two_normal.png"
// in the action table.
struct LayoutSpec {
    int panes;
    QAction* CommandTool::*member;
    const char* name;
};
const LayoutSpec kLayouts[] = {
    { 1, &CommandTool::singleLayoutAction, "single" },
    { 2, &CommandTool::twoLayoutAction, "two" },
    { 4, &CommandTool::fourLayoutAction, "four" },
    { 9, &CommandTool::nineLayoutAction, "nine" },
    { 16, &CommandTool::sixteenLayoutAction, "sixteen" },
};

// The leading ":" selects Qt's compiled-in resources, so "menu/file.png" becomes
// ":/Resources/icons/menu/file.png".
QString icon(const char* name)
{
    return QString(":/Resources/icons/") + name;
}

// Guards the instance pointer while it is created or deleted, not the use of the object that
// getInstance() hands out.
QMutex instanceMutex;
CommandTool* instance = nullptr;

// A function-local static is constructed on first use, so the folder can be set at any point of
// start-up. An empty value selects the default folder.
QString& helpFolder()
{
    static QString folder;
    return folder;
}

} // namespace

// A missing folder gives an empty list, so the constructor then simply creates no help actions.
QVector<std::pair<QString, QString>> listHelpDocuments(const QString& folder)
{
    QVector<std::pair<QString, QString>> documents;
    const QDir dir(folder);
    if (!dir.exists())
        return documents;
    for (const QFileInfo& entry :
        dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name | QDir::IgnoreCase)) {
        // The listing holds directories too, so isFile() drops a folder named "old.pdf". suffix()
        // is what follows the last dot: "Guide.PDF" is taken, "guide.pdf.txt" is not.
        if (entry.isFile() && entry.suffix().toLower() == "pdf")
            documents.push_back({ entry.fileName(), entry.filePath() });
    }
    return documents;
}

// The first call creates pixmaps and widgets, so it must come from the GUI thread, after the
// QApplication exists.
CommandTool* CommandTool::getInstance()
{
    QMutexLocker lock(&instanceMutex);
    if (!instance)
        instance = new CommandTool;
    return instance;
}

// Pointers to the instance, its tools and its actions are dangling after this. A second call is
// harmless because deleting null does nothing, and the next getInstance() builds a new object that
// reads the help folder again.
void CommandTool::realse()
{
    QMutexLocker lock(&instanceMutex);
    delete instance;
    instance = nullptr;
}

// Has no effect on an existing instance, whose help actions are already built.
void CommandTool::setHelpFolder(const QString& folder)
{
    helpFolder() = folder;
}

CommandTool::CommandTool()
{
    // The member pointer picks the field to fill. Texts go in untranslated here; retranslate()
    // brings in the current language.
    for (const auto& t : kTools)
        this->*t.member = new CToolWidget(QPixmap(icon(t.icon)), t.text);
    languageTool = new CLanguageToolWidget;
    for (const auto& a : kActions) {
        // Created without a parent, so no Qt object owns the action and the destructor has to
        // delete it.
        auto* action = new QAction(a.text);
        if (a.icon)
            action->setIcon(QIcon(icon(a.icon)));
        this->*a.member = action;
    }
    // From here on the fields are dereferenced, so this must stay after the loops that fill them.
    layoutTool->setDownIconShowEnable(true);
    helpTool->setDownIconShowEnable(true);
    for (QAction* view : { deviceListAction, deviceDetailAction, commonAttributeAction, allAttributeAction })
        view->setProperty("Status", true);
    // A program in /opt/viewer searches /opt/viewer/help/ unless a folder was set.
    const QString folder = helpFolder().isEmpty() ? QCoreApplication::applicationDirPath() + "/help/" : helpFolder();
    for (const auto& [name, path] : listHelpDocuments(folder)) {
        auto* action = new QAction(name);
        // The text shows only the file name, so the path travels with the action as a property for
        // whoever handles its trigger.
        action->setProperty("filePath", path);
        helpDocumentActions.push_back(action);
    }
    bandwidthManagerAction->setEnabled(false);
}

// A tool that was given a parent widget is also deleted by that parent, so the instance must be
// released while such parents are still alive; deleting the tool first detaches it from them.
CommandTool::~CommandTool()
{
    for (const auto& t : kTools)
        delete (this->*t.member);
    delete languageTool;
    for (const auto& a : kActions)
        delete (this->*a.member);
    qDeleteAll(helpDocumentActions);
}

// Looks up the table's source text, not the text now shown, so languages can be switched
// repeatedly. Without a matching translation the source text itself comes back. The language tool
// and the help actions, whose texts are file names, are not touched.
void CommandTool::retranslate()
{
    for (const auto& t : kTools)
        (this->*t.member)->setText(QCoreApplication::translate("CommandTool", t.text));
    for (const auto& a : kActions)
        (this->*a.member)->setText(QCoreApplication::translate("CommandTool", a.text));
}

// For 9 it returns nineLayoutAction and sets the name to "nine"; for 3 it returns null and leaves
// *iconName unchanged.
QAction* CommandTool::layoutAction(int panes, QString* iconName) const
{
    for (const auto& l : kLayouts) {
        if (l.panes != panes)
            continue;
        if (iconName)
            *iconName = l.name;
        return this->*l.member;
    }
    return nullptr;
}
