// Export and import of a camera's attribute file (.camcfg) on the attribute thread behind the busy tip.
#include "attrfile/inout_node_map_thread.h"
#include "attrfile/xml_utils.h"
#include "dialogkit/coperationtipwidget.h"
#include "lyx/clock.h"
#include "viewer_service.h"
#include "zub_camera_viewer_main.h"

#include <GenApi/GenApi.h>
#include <QDir>
#include <QFileInfo>

namespace Z = ZuvozaVuv3;

namespace {

const char* const kFilter = "CAMCFG(*.camcfg)";
const char* const kSuffix = ".camcfg";

// The import lists only .camcfg files: an export named without the suffix gets it.
QString withSuffix(const QString& path)
{
    // The test ignores case: "a.CAMCFG" stays as it is, while "a.cfg" becomes "a.cfg.camcfg".
    return path.endsWith(kSuffix, Qt::CaseInsensitive) ? path : path + kSuffix;
}

} // namespace

// Runs one export or import to its end and returns its success. The thread works while the tip's
// event loop keeps the window painted, and it is waited for before returning, so prepare may hand
// it pointers to the caller's locals.
bool ZUBCameraViewerMain::runAttributeThread(
    const QString& text, const std::function<void(InOutNodeMapThread&)>& prepare)
{
    auto* tip = new COperationTipWidget(this);
    tip->setRotatePixEnable(true);
    tip->setText(text);
    // The previous thread has to be finished before it is replaced, because destroying a running
    // QThread aborts the program.
    if (attrThread_) {
        attrThread_->quit();
        attrThread_->wait();
    }
    attrThread_ = std::make_unique<InOutNodeMapThread>();
    attrThread_->setPause([&clock = clock_](std::chrono::milliseconds ms) { clock.sleep_for(ms); });
    // Shared with the lambda, so the value outlives this function if the connection does.
    auto ok = std::make_shared<bool>(false);
    // With the tip as context the lambda runs on the GUI thread. An end signalled before exec()
    // starts stays queued and closes the tip once its loop runs.
    connect(attrThread_.get(), &InOutNodeMapThread::onEnd, tip, [ok, closer = tip->closer()](bool ret, bool) {
        *ok = ret;
        closer->close();
    });
    prepare(*attrThread_);
    attrThread_->start();
    tip->exec();
    attrThread_->wait();
    return *ok;
}

void ZUBCameraViewerMain::exportElement()
{
    GenApi_3_4::INodeMap* map
        = service_.GetAttrNodeMap(Z::FOCUS_TYPE(focusType_), focusId_.toStdString(), Z::NODEMAP_REMOTE);
    if (!map)
        return;
    const QString chosen = chooseFile_(true, tr("save path"), defaultFileName(), kFilter);
    if (chosen.isEmpty())
        return;
    const QString path = withSuffix(chosen);
    GenApi_3_4::INode* start = attrfile::NodeMapUtils::startNode(*map);
    if (!start)
        return;
    // Copied before the event loop runs, so a focus change during the export does not alter the
    // device name written.
    const QString device = focusId_;
    if (!runAttributeThread(
            tr("Exporting attribute..."), [&](InOutNodeMapThread& thread) { thread.setExport(start, path, device); })) {
        showError(tr("Exporting attribute failed!"));
        return;
    }
    // Remembered only after a successful export; the next import opens its file dialog there.
    attrFolder_ = QFileInfo(path).absolutePath();
    showSuccessTip(tr("Attribute exported successfully!"), path);
}

void ZUBCameraViewerMain::importElement()
{
    GenApi_3_4::INodeMap* map
        = service_.GetAttrNodeMap(Z::FOCUS_TYPE(focusType_), focusId_.toStdString(), Z::NODEMAP_REMOTE);
    if (!map)
        return;
    const QString path
        = chooseFile_(false, tr("select file"), attrFolder_.isEmpty() ? QDir::currentPath() : attrFolder_, kFilter);
    if (path.isEmpty())
        return;
    // Lives on this stack while the thread reads it, which holds because runAttributeThread()
    // waits for the thread.
    attrfile::NodeMapItem tree;
    const int read = attrfile::XMLUtils().importXML(tree, path.toStdString());
    // A file can be read without error and still hold no nodes, hence the two messages.
    if (read != attrfile::kReadOk || tree.childCount() == 0) {
        showError(read != attrfile::kReadOk ? tr(attrfile::readErrorText(read)) : tr("Valid nodes not exist."));
        return;
    }
    const std::string device = focusId_.toStdString();
    // On GenICam cameras an offset usually reduces the largest width or height allowed, so both go
    // to 0 before the file's values are applied.
    service_.SetCameraNodeValue(device, "OffsetX", "0");
    service_.SetCameraNodeValue(device, "OffsetY", "0");
    const bool applied = runAttributeThread(
        tr("Importing attribute..."), [&](InOutNodeMapThread& thread) { thread.setImport(&tree, map); });
    // The thread object is kept after its run, so its count can still be read here.
    const int failed = attrThread_->failedItems();
    // Part of the file may have been applied also when the import failed.
    service_.NotifyImportUpdate(focusId_.toLocal8Bit().toStdString());
    if (!applied) {
        // A failure with no failed items is reported as a stopped import; with 3, %n becomes 3.
        showError(failed > 0 ? tr("%n attribute(s) could not be imported.", nullptr, failed)
                             : tr("The attribute import was stopped."));
        return;
    }
    showSuccessTip(tr("Attribute imported successfully!"));
}
