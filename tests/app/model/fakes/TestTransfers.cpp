/*
 * Swaps the factory of each transfer class for one that builds recording transfers, and swaps the
 * earlier ones back on destruction. The transfers share one event list and read their answers
 * through pointers into the scope object, so that object must outlive them. Events from different
 * classes therefore land in one sequence that shows their relative order.
 */
#include "TestTransfers.h"

#include "app/model/transfer/TransferManager.h"

namespace qvx_test {

using namespace qvx_drive;

RecordingTransfer::RecordingTransfer(int cls, std::vector<TransferEvent>* events, const Answers* answers,
                                     IParamTransfer* paramTransfer_, DriveModel* driveModel_, DriveModel* editedModel_)
    : ClassTransfer(paramTransfer_, driveModel_, editedModel_),
      m_cls(cls),
      m_events(events),
      m_answers(answers)
{
    m_events->push_back({'C', cls, 0});
}

int RecordingTransfer::GetDependencies(const int** classes)
{
    return GetTransferClassDependencies(m_cls, classes);
}

bool RecordingTransfer::WriteToDrive(bool perParameter, bool)
{
    m_events->push_back({'W', m_cls, perParameter ? 1 : 0});
    return m_answers->write;
}

bool RecordingTransfer::ReadIntoModel(int select)
{
    // This member is inherited, so the selector has to be stored here as well as logged.
    selectEdited = select;
    m_events->push_back({'R', m_cls, select});
    return m_answers->read;
}

bool RecordingTransfer::ReadFromDrive(bool verified)
{
    m_events->push_back({'Q', m_cls, verified ? 1 : 0});
    return m_answers->request;
}

void RecordingTransfer::RevertEdits()
{
    m_events->push_back({'V', m_cls, 0});
}

double RecordingTransfer::GetScale(int)
{
    return m_answers->scale;
}

ScopedRecordingTransfers::ScopedRecordingTransfers()
{
    for (int cls = 0; cls < kTransferClassCount; ++cls) {
        if (!IsTransferClass(cls))
            continue;
        TransferFactory factory;
        // The answers are passed by address, so a test can change them after the transfer has been
        // created.
        factory.create = [this, cls](IParamTransfer* p, DriveModel* d, DriveModel* e) -> ClassTransfer* {
            return new RecordingTransfer(cls, &events, &answers[static_cast<std::size_t>(cls)], p, d, e);
        };
        if (cls == 6) {
            // The downcast holds because this factory's own create function makes nothing but
            // RecordingTransfer objects.
            factory.attach = [](ClassTransfer* self, TransferManager& manager) {
                static_cast<RecordingTransfer*>(self)->peer = manager.FindTransfer(38);
            };
        } else if (cls == 38) {
            factory.attach = [](ClassTransfer* self, TransferManager& manager) {
                static_cast<RecordingTransfer*>(self)->manager = &manager;
            };
        }
        // The replaced factory is kept under its class number, which is where the destructor looks
        // for it.
        m_previous[static_cast<std::size_t>(cls)] = SetTransferFactory(cls, std::move(factory));
    }
}

ScopedRecordingTransfers::~ScopedRecordingTransfers()
{
    for (int cls = 0; cls < kTransferClassCount; ++cls) {
        // Applies the same test as the constructor, so slots that were never filled are not
        // registered.
        if (IsTransferClass(cls))
            SetTransferFactory(cls, std::move(m_previous[static_cast<std::size_t>(cls)]));
    }
}

std::vector<int> ScopedRecordingTransfers::Created() const
{
    std::vector<int> created;
    for (const TransferEvent& event : events) {
        if (event.operation == 'C')
            created.push_back(event.cls);
    }
    return created;
}

std::vector<TransferEvent> ScopedRecordingTransfers::Of(char operation) const
{
    std::vector<TransferEvent> found;
    for (const TransferEvent& event : events) {
        if (event.operation == operation)
            found.push_back(event);
    }
    return found;
}

}  // namespace qvx_test
