#pragma once

#include "FakeParamTransfer.h"
#include "FakeStorageTransfer.h"

#include "app/model/transfer/IDataRequester.h"

namespace qvx_test {

// A drive adapter for the model's tests: hands out its fake parameter and
// storage parts; the connector, reporter and motion parts are absent.
class FakeDataRequester : public qvx_drive::IDataRequester {
public:
    FakeParamTransfer params;
    FakeStorageTransfer storage;
    bool withStorage = true;

    qvx_drive::IDriveConnector* GetDriveConnector() override { return nullptr; }
    qvx_drive::IDriveReporter* GetDriveReporter() override { return nullptr; }
    qvx_drive::IMotionController* GetMotionController() override { return nullptr; }
    qvx_drive::IParamTransfer* GetParamTransfer() override { return &params; }
    void* GetFurtherInterface() override { return nullptr; }
    qvx_drive::IStorageTransfer* GetStorageTransfer() override { return withStorage ? &storage : nullptr; }
};

}  // namespace qvx_test
