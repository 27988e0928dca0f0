// Reading and writing the keys of the group "Setting" of one settings file.
#pragma once

#include <QString>

namespace visionconfig {

enum class Key { Gpu, Tbb, MemType, MemEfficiency };

struct KeyInfo {
    Key key;
    const char* name;
    int fallback; // the value a getter hands out when the key is missing
};

const KeyInfo& InfoOf(Key key);

// `path` empty means the file was not found. Results: 0, 11603001 or 11603002 (also for a number an int
// cannot hold, which reads as the key's default); a write that could not replace the file (which then
// stays as it was) gives 11603003. A null destination gives 11200001.
long ReadBool(const QString& path, Key key, bool* out);
long ReadInt(const QString& path, Key key, int* out);
long WriteBool(const QString& path, Key key, bool value);
long WriteInt(const QString& path, Key key, int value);

} // namespace visionconfig
