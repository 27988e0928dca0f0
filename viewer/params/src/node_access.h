// Helpers acting on one camera feature by name: set an enumeration, run a command, read a range.
#pragma once

#include <QString>
#include <cstdint>

namespace paramwnd {

int SetCameraEnumNodeValue(QString cameraId, QString name, int value);
int ExecCameraCommandNode(QString cameraId, QString name);
int GetCamerFloatNodeValue(QString cameraId, QString name, float& value, float& min, float& max, float& inc);
// 64-bit: a 32-bit copy of a wide maximum would be a wrong limit. A non-integer feature is an error.
int GetCameraIntNodeInfo(QString cameraId, QString name, int64_t& value, int64_t& min, int64_t& max, int64_t& inc);

} // namespace paramwnd
