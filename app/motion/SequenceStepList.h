#pragma once

#include <memory>
#include <string>

#include "app/model/motion/MotionCache.h"
#include "platform/ui/Wnd.h"

namespace qvx_drive {
class Index;
class Move;
class Sequence;
class Step;
}  // namespace qvx_drive

// The shown sequence of an area: created on first access; every change
// marks the project, the cache and the owner view modified.
class SequenceStepList {
public:
    SequenceStepList(qvx_drive::MotionCache* cache, int area, int number, CWnd* owner);

    qvx_drive::Sequence* GetSequence() const;
    int GetStepCount() const;
    qvx_drive::Step* GetStepAt(int index) const;
    // The step list's text and comment; both empty past the end.
    // `pending`: an index edit not yet in the motion cache (the index
    // pane's), null for none; the move steps of its number are described
    // and judged by it, so that the list shows what the user sees in the
    // pane.
    void Describe(int index, std::string& text, std::string& comment, const qvx_drive::Index* pending = nullptr) const;
    bool IsStepValid(int index, const qvx_drive::Index* pending = nullptr) const;
    // Unlinks the step and hands it to the caller; null past the end.
    std::unique_ptr<qvx_drive::Step> RemoveAt(int index);
    // Before the step at the position, at the end for -1; nothing (and the
    // step is destroyed) past the end.
    void InsertAt(std::unique_ptr<qvx_drive::Step> step, int position);
    int GetNumber() const { return m_number; }
    std::string GetName() const;
    void SetName(const std::string& text);
    void SetModified();

private:
    // The index a move step shows: the pending edit of its number, else its own.
    static const qvx_drive::Move* ShownMove(qvx_drive::Step* step, const qvx_drive::Index* pending);

    qvx_drive::MotionCache* m_cache;
    int m_area;
    int m_number;
    CWnd* m_owner;
};
