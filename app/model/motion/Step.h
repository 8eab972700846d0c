#pragma once

namespace qvx_drive {

// One step of a motion sequence. Only its kind is held so far; the step
// kinds with their data and encodings are not built yet.
class Step {
public:
    explicit Step(int kind = 0) : m_kind(kind) {}
    Step(const Step&) = delete;
    Step& operator=(const Step&) = delete;
    virtual ~Step() = default;

    int GetKind() const { return m_kind; }

private:
    int m_kind;
};

}  // namespace qvx_drive
