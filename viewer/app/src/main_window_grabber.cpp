// Export and import of a frame grabber's ".cam" configuration file behind the busy tip.
#include "grabber_config_file.h"
#include "viewer_service.h"
#include "zub_camera_viewer_main.h"

#include <QDir>

namespace Z = ZuvozaVuv3;

// An empty path ends the export without a message. The node map is fetched inside the command, so
// a card without one is reported like a failed write.
void ZUBCameraViewerMain::exportCardConfigFile(QString cardID)
{
    const QString path = chooseFile_(true, tr("save path"), "CLConfig", "cam(*.cam)");
    if (path.isEmpty())
        return;
    const std::string card = cardID.toStdString();
    const int result = ExecuteOperateCamFunc(tr("Exporting grabber config file..."), [this, card, path] {
        GenApi_3_4::INodeMap* map = service_.GetAttrNodeMap(Z::FOCUS_CARD, card, Z::NODEMAP_DEVICE);
        // The condition is the whole of "map && write": a null map skips the write and gives -1.
        return map && grabber_config::write(*map, path) ? 0 : -1;
    });
    if (result != 0) {
        showError(tr("Exporting the config file failed!"));
        return;
    }
    showSuccessTip(tr("Config file exported successfully!"), path);
}

// The reader hands name and value pairs to the callback, and each call sets one node of the card.
// The callback can refer to card without copying it, as the copy held by the enclosing command
// lives through the read.
void ZUBCameraViewerMain::importCardConfigFile(QString cardID)
{
    const QString path = chooseFile_(false, tr("import path"), QDir::currentPath(), "cam(*.cam)");
    if (path.isEmpty())
        return;
    const std::string card = cardID.toStdString();
    const int result = ExecuteOperateCamFunc(tr("Importing grabber config file..."), [this, card, path] {
        const bool read = grabber_config::read(path, [this, &card](const std::string& name, const std::string& value) {
            service_.SetCardNodeValue(card, name, value);
        });
        // Turns the reader's bool into the command convention, where 0 is success.
        return read ? 0 : -1;
    });
    if (result != 0) {
        showError(tr("Importing the config file failed!"));
        return;
    }
    showSuccessTip(tr("Config file imported successfully!"));
}
