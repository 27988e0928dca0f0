// Helpers acting on one camera feature by name: set an enumeration, run a command, read or write a number.
#pragma once

#include <QString>
#include <cstdint>

namespace GenApi_3_4 {
struct INode;
struct INodeMap;
} // namespace GenApi_3_4

namespace paramwnd {

// Drops every cached value of the node's map. After a write the camera may have changed registers its
// description does not link to the written one; a refresh is to show what the camera holds.
void invalidateNodes(GenApi_3_4::INodeMap* map);
void invalidateNodes(GenApi_3_4::INode* node);

int SetCameraEnumNodeValue(QString cameraId, QString name, int value);
int ExecCameraCommandNode(QString cameraId, QString name);
int GetCamerFloatNodeValue(QString cameraId, QString name, float& value, float& min, float& max, float& inc);
// 64-bit: a 32-bit copy of a wide maximum would be a wrong limit. A non-integer feature is an error (-6), so
// callers never go on with outputs that were not set.
int GetCameraIntNodeInfo(QString cameraId, QString name, int64_t& value, int64_t& min, int64_t& max, int64_t& inc);
// Writes an integer with verification: 0, -1 no node map, -2 no feature, -3 not writable, -4 refused, -6 not integer.
int SetCameraIntNodeValue(QString cameraId, QString name, int64_t value);

} // namespace paramwnd
