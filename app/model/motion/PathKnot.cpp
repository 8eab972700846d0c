/*
 * Keeps a profile's knots as raw pointers that the list itself deletes, apart from a first knot
 * the caller may lend; the borrowed flag concerns index 0 only and is dropped once the list is
 * empty.
 */
#include "app/model/motion/PathKnot.h"

#include <memory>

namespace qvx_path {

KnotList::KnotList(PathKnot* borrowedFirst)
{
    if (borrowedFirst) {
        m_knots.push_back(borrowedFirst);
        m_firstBorrowed = true;
    }
}

KnotList::~KnotList()
{
    Clear();
}

PathKnot& KnotList::Push(const PathKnot& knot)
{
    // The unique_ptr still owns the knot if push_back throws, and lets go only once the pointer is
    // stored.
    auto owned = std::make_unique<PathKnot>(knot);
    m_knots.push_back(owned.get());
    return *owned.release();
}

void KnotList::Clear(bool spareFirst)
{
    Truncate(spareFirst && !m_knots.empty() ? 1 : 0);
}

void KnotList::Truncate(std::size_t size)
{
    while (m_knots.size() > size) {
        const bool borrowed = m_firstBorrowed && m_knots.size() == 1;
        if (!borrowed)
            delete m_knots.back();
        m_knots.pop_back();
    }
    if (m_knots.empty())
        m_firstBorrowed = false;
}

void KnotList::Erase(std::size_t index)
{
    if (index >= m_knots.size() || (index == 0 && m_firstBorrowed))
        return;
    delete m_knots[index];
    m_knots.erase(m_knots.begin() + static_cast<std::ptrdiff_t>(index));
}

void KnotList::MoveAfterFirstInto(KnotList& target)
{
    if (m_knots.size() < 2)
        return;
    // Only pointers move, so references to these knots stay valid; the resize drops them here
    // without deleting.
    target.m_knots.insert(target.m_knots.end(), m_knots.begin() + 1, m_knots.end());
    m_knots.resize(1);
}

}  // namespace qvx_path
