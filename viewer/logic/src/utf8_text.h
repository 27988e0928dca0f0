// Device texts made valid UTF-8, with the bytes that are none written out.
#pragma once

#include <string>

namespace viewerlogic {

// Ids travel through the GUI as Unicode text and come back as UTF-8: a byte that is no UTF-8 would come back as
// another one, and the id would name no camera. Such bytes are written as "\xNN" instead, which keeps ids apart;
// valid text stays as it is.
std::string Utf8Text(const std::string& text);

} // namespace viewerlogic
