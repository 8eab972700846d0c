#pragma once
// What OpenView tells the motion views it opens or activates: the indexing
// view selects the index the caller asked for, the sequencing view the
// sequence held in the process-wide requested-sequence number. The motion
// views implement these interfaces.

class IIndexSelectingView {
public:
    virtual ~IIndexSelectingView() = default;
    virtual void SelectRequestedIndex() = 0;
};

class ISequenceSelectingView {
public:
    virtual ~ISequenceSelectingView() = default;
    virtual void SelectSequence(int sequence) = 0;
};
