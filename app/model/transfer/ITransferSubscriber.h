#pragma once

namespace qvx_drive {

// Watches transfer classes through the TransferManager. The manager deletes
// the subscribers still registered when it ends: a subscriber that ends
// earlier unsubscribes first.
class ITransferSubscriber {
public:
    virtual ~ITransferSubscriber() = default;
    // False vetoes the change of the class.
    virtual bool ApproveChange(int classNumber) = 0;
    // False keeps later subscribers from hearing of the write.
    virtual bool TransferWritten(int classNumber) = 0;
    // False keeps later subscribers from hearing of the read.
    virtual bool TransferRead(int classNumber) = 0;
};

}  // namespace qvx_drive
