// The installer entry of the GenTL producer: called each time its transport layer is opened.
#pragma once

namespace gev::install {

// Installs gevfilter.tar from the folder of the module that holds this code when the packet-filter service is
// absent; silent, and the producer works on its socket path whatever the outcome.
void InstallDriver();

} // namespace gev::install
