#pragma once

#include "server/blocks/UserInterface.h"

class CScopeTraceData;
class CScopeData;

// The scope user view (key 0x8000): the oscilloscope settings and trace
// samples in user units. Its conversions are not built yet: every access
// answers as the base view does (success, no change).
class CScopeUserData : public CUserInterface {
public:
    void Link(CScopeTraceData* trace, CScopeData* scope)
    {
        traceData = trace;
        scopeData = scope;
    }

private:
    CScopeTraceData* traceData = nullptr;
    CScopeData* scopeData = nullptr;
};
