#pragma once

#include <functional>

namespace qvx_drive {

class ClassTransfer;
class DriveModel;
class IParamTransfer;
class TransferManager;

// How the manager makes the transfer of one class: `create` builds it from
// the drive's parameter access and its two models; `attach`, when set, runs
// after the transfer has been read and reverted, and hands it what it needs
// of the manager (the capture transfer takes the signals transfer, the
// signals transfer the manager itself).
struct TransferFactory {
    std::function<ClassTransfer*(IParamTransfer*, DriveModel*, DriveModel*)> create;
    std::function<void(ClassTransfer*, TransferManager&)> attach;
};

// Registers the factory of a class (0 to 50 but 20) and answers the one it
// replaces; other numbers are ignored. Registration happens once at start-up
// (or in a test), from the user-interface thread.
TransferFactory SetTransferFactory(int cls, TransferFactory factory);
// The registered factory of the class; one without `create` when none.
const TransferFactory& GetTransferFactory(int cls);

}  // namespace qvx_drive
