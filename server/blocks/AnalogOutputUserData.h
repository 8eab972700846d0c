#pragma once

#include "server/blocks/UserInterface.h"

class CAnalogOutputData;
class CDriveConfigurationData;
class IRequestDescriptorSource;

// The analog output user view (key 0x8001): the analog outputs in user
// units. It looks request descriptors up in its own session's store (never
// in another server object's). Its conversions are not built yet: every
// access answers as the base view does (success, no change).
class CAnalogOutputUserData : public CUserInterface {
public:
    void Link(CAnalogOutputData* outputs, CDriveConfigurationData* configuration, IRequestDescriptorSource* store)
    {
        analogOutputs = outputs;
        driveConfiguration = configuration;
        descriptors = store;
    }

private:
    CAnalogOutputData* analogOutputs = nullptr;
    CDriveConfigurationData* driveConfiguration = nullptr;
    IRequestDescriptorSource* descriptors = nullptr;
};
