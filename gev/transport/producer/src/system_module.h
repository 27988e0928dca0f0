// CTL: the system module, the root of the module tree with its one GigE Vision interface.
#pragma once

#include "module.h"

namespace GenTL {

class CTL : public CPortBase {
public:
    CTL()
        : CPortBase(nullptr, std::string())
    {
    }
    GC_ERROR Open();
    GC_ERROR TLOpenInterface(const char* id, CPortBase** out) override;

protected:
    GC_ERROR TLGetInterfaceIdList(std::vector<std::string>& ids, uint64_t timeout) override;
    GC_ERROR OnInitRegs(CRegMap& map) override;
};

// The opened system module, or null.
CTL* CreateTL();

} // namespace GenTL
