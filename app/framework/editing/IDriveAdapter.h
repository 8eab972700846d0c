#pragma once

// The drive connection as the editing framework and its users see it: the
// model's requester, which hands out the connector, the motion controller,
// the parameter and storage access and the reporter. Editors, commanders
// and the per-drive registries (drive models, transfer managers) take it
// and key their objects by this pointer. The connection's adapter
// implements it; nothing above the framework needs the adapter's class.
//
// The requester is the interface's first and only base, so a pointer to
// it, to the requester and to the adapter that implements it first are one
// address: the registries find the same drive whichever of them they get.

#include "app/model/transfer/IDataRequester.h"

class IDriveAdapter : public qvx_drive::IDataRequester {
public:
    ~IDriveAdapter() override = default;
};
