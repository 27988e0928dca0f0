// The savers of the viewer's windows for the full-disk table: the grabber's ".cam" file and the log's CSV.
#include "attr_device.h"
#include "camera_values.h"
#include "grabber_config_file.h"
#include "log_csv.h"
#include "savers.h"

#include <QStandardItemModel>

namespace {

// Supplies two more rows for the saver table, each building its data in memory and handing it to
// the viewer's own writing code. Both use fixed input, including the log's time text, and set no
// readsBack, so their files must come out byte for byte the same on each run.
QString qtPath(const std::filesystem::path& path)
{
    return QString::fromStdString(path.string());
}

bool saveGrabberConfig(const std::filesystem::path& path)
{
    attrfile_test::AttrDevice device;
    attrfile_test::giveValues(device.port);
    return grabber_config::write(device.nodeMap(), qtPath(path));
}

bool saveLog(const std::filesystem::path& path)
{
    QStandardItemModel model(0, 4);
    // The model takes ownership of the items in each appended row and frees them when it goes out
    // of scope.
    for (int k = 0; k < 200; ++k)
        model.appendRow({ new QStandardItem("cam"), new QStandardItem("2026-12-16 04:00:00.000"),
            new QStandardItem("Info"), new QStandardItem(QString("record %1").arg(k)) });
    return logcsv::save(model, qtPath(path));
}

} // namespace

std::vector<Saver> widgetSavers()
{
    return {
        { "grabber config", "CLConfig.cam", saveGrabberConfig },
        { "log CSV", "log.csv", saveLog },
    };
}
