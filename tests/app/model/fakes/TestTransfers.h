#pragma once

#include "app/model/transfer/ClassTransfer.h"
#include "app/model/transfer/TransferClass.h"
#include "app/model/transfer/TransferFactory.h"

#include <array>
#include <string>
#include <vector>

namespace qvx_drive {
class TransferManager;
}

namespace qvx_test {

// What the recording transfers did, in order: 'C' created, 'R' read into a
// model (arg: the selector), 'V' reverted, 'W' written (arg: 1 per
// parameter, 0 blocks), 'Q' asked to read from the drive (arg: verified).
struct TransferEvent {
    char operation;
    int cls;
    int arg;
    bool operator==(const TransferEvent&) const = default;
};

// A transfer of any class that names that class's real dependencies and
// records what it is asked; its answers are set per class.
class RecordingTransfer : public qvx_drive::ClassTransfer {
public:
    struct Answers {
        bool read = false;
        bool write = true;
        bool request = true;
        double scale = 1.0;
    };

    RecordingTransfer(int cls, std::vector<TransferEvent>* events, const Answers* answers,
                      qvx_drive::IParamTransfer* paramTransfer, qvx_drive::DriveModel* driveModel,
                      qvx_drive::DriveModel* editedModel);

    int GetDependencies(const int** classes) override;
    bool WriteToDrive(bool perParameter, bool verified) override;
    bool ReadIntoModel(int select) override;
    bool ReadFromDrive(bool verified) override;
    void RevertEdits() override;
    double GetScale(int code) override;

    int Class() const { return m_cls; }
    // What the manager handed over after creation.
    qvx_drive::ClassTransfer* peer = nullptr;
    qvx_drive::TransferManager* manager = nullptr;

private:
    int m_cls;
    std::vector<TransferEvent>* m_events;
    const Answers* m_answers;
};

// Registers recording transfers under every class number while it lives
// (class 6 takes class 38 from the manager, class 38 the manager), and puts
// the factories back afterwards.
class ScopedRecordingTransfers {
public:
    ScopedRecordingTransfers();
    ~ScopedRecordingTransfers();
    ScopedRecordingTransfers(const ScopedRecordingTransfers&) = delete;
    ScopedRecordingTransfers& operator=(const ScopedRecordingTransfers&) = delete;

    std::vector<TransferEvent> events;
    std::array<RecordingTransfer::Answers, qvx_drive::kTransferClassCount> answers{};

    // The classes in the order they were created.
    std::vector<int> Created() const;
    // The events of one operation.
    std::vector<TransferEvent> Of(char operation) const;

private:
    std::array<qvx_drive::TransferFactory, qvx_drive::kTransferClassCount> m_previous;
};

}  // namespace qvx_test
