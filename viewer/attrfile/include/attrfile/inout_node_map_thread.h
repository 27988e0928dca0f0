// InOutNodeMapThread: the viewer's attribute export or import on a QThread of its own.
#pragma once

#include "attrfile/node_map_transfer.h"

#include <QString>
#include <QThread>

class InOutNodeMapThread : public QThread {
    Q_OBJECT

public:
    explicit InOutNodeMapThread(QObject* parent = nullptr);
    ~InOutNodeMapThread() override;

    void setExport(GenApi_3_4::INode* start, const QString& path, const QString& deviceId);
    // The tree stays the caller's; it must outlive the run.
    void setImport(const attrfile::NodeMapItem* tree, GenApi_3_4::INodeMap* map);
    void setPause(attrfile::Pause pause) { transfer_.setPause(std::move(pause)); }
    // Raised by the GUI thread: a running import ends after the item in hand.
    void stop() { transfer_.stop(); }
    // The run's answer, valid after onEnd.
    int result() const { return result_; }
    int failedItems() const { return transfer_.failedItems(); }

signals:
    // ret: the file was written (export), or every item was applied (import).
    void onEnd(bool ret, bool isExport);
    void msgInfo(QString nodeName, QString msg, int type, int ret);

protected:
    void run() override;

private:
    attrfile::NodeMapTransfer transfer_;
    int result_ = attrfile::kTransferOk;
};
