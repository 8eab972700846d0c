#pragma once

// The sequencing view that OpenView opens or activates selects the sequence
// held in the process-wide requested-sequence number.
class ISequenceSelectingView {
public:
    virtual ~ISequenceSelectingView() = default;
    virtual void SelectSequence(int sequence) = 0;
};
