#pragma once

#include <cstddef>
#include <vector>

namespace qvx_path {

// One state of a motion profile.
struct PathKnot {
    double time = 0.0;          // seconds from the start of the calculation
    double position = 0.0;      // in the move's position unit
    double velocity = 0.0;      // position unit per second
    double acceleration = 0.0;  // position unit per second squared
};

// A profile: knots in time order, each owned by the list. A temporary list
// of a solver starts with a borrowed knot (the caller's last one), which it
// never frees; the knots a solver produces there are moved into the
// caller's list by pointer.
class KnotList {
public:
    KnotList() = default;
    // A temporary list whose first knot is borrowed.
    explicit KnotList(PathKnot* borrowedFirst);
    KnotList(const KnotList&) = delete;
    KnotList& operator=(const KnotList&) = delete;
    ~KnotList();

    bool IsEmpty() const { return m_knots.empty(); }
    std::size_t Size() const { return m_knots.size(); }
    PathKnot& Front() const { return *m_knots.front(); }
    PathKnot& Back() const { return *m_knots.back(); }
    PathKnot& At(std::size_t index) const { return *m_knots[index]; }

    // Appends a new knot with the state.
    PathKnot& Push(const PathKnot& knot);
    // Appends a copy of the last knot (which must exist) and answers it.
    PathKnot& AppendCopy() { return Push(Back()); }
    // Frees every knot but a borrowed one and empties the list; with
    // spareFirst the first knot stays (and everything after it goes).
    void Clear(bool spareFirst = false);
    // Frees the knots from the index on.
    void Truncate(std::size_t size);
    // Frees the knot at the index (not the borrowed first one).
    void Erase(std::size_t index);
    // Moves every knot after the first into the target, which takes them
    // over; this list keeps its first knot.
    void MoveAfterFirstInto(KnotList& target);

private:
    std::vector<PathKnot*> m_knots;
    bool m_firstBorrowed = false;
};

// A sample of a profile: the interpolators' and the position search's
// record.
struct PathSample {
    int counter = 0;
    double time = 0.0;
    double position = 0.0;
    double velocity = 0.0;
    double acceleration = 0.0;
};

}  // namespace qvx_path
