// The attribute transfer's thread body and its signals.
#include "attrfile/inout_node_map_thread.h"

InOutNodeMapThread::InOutNodeMapThread(QObject* parent)
    : QThread(parent)
{
    transfer_.setMessageSink([this](const attrfile::TransferMessage& m) {
        emit msgInfo(QString::fromStdString(m.nodeName), QString::fromStdString(m.text), m.type, m.ret);
    });
}

// The node map and tree are borrowed: the run must be over before they go.
InOutNodeMapThread::~InOutNodeMapThread()
{
    transfer_.stop();
    wait();
}

void InOutNodeMapThread::setExport(GenApi_3_4::INode* start, const QString& path, const QString& deviceId)
{
    transfer_.setExport(start, path.toStdString(), deviceId.toStdString());
}

void InOutNodeMapThread::setImport(const attrfile::NodeMapItem* tree, GenApi_3_4::INodeMap* map)
{
    transfer_.setImport(tree, map);
}

void InOutNodeMapThread::run()
{
    result_ = transfer_.run();
    emit onEnd(result_ == attrfile::kTransferOk, transfer_.isExport());
}
