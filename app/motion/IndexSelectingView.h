#pragma once

// The indexing view that OpenView opens or activates selects the index the
// caller asked for.
class IIndexSelectingView {
public:
    virtual ~IIndexSelectingView() = default;
    virtual void SelectRequestedIndex() = 0;
};
