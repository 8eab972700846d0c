#pragma once

#include <memory>
#include <string>

#include "app/framework/editing/QVXDataEditor.h"
#include "app/motion/IndexEditor.h"

namespace qvx_drive {
class Move;
}  // namespace qvx_drive

namespace kv_ii {

// An index editor of one kind of index: keeps the index as its kind beside
// the base's pointer, null after SetMove with an index of another kind.
template <typename TIndex>
class TypedIndexEditor : public IndexEditor {
public:
    void SetMove(qvx_drive::Move* move) override;

protected:
    TypedIndexEditor(TIndex* move, IMoveEditorContext* context);

    TIndex* m_typed = nullptr;
};

}  // namespace kv_ii
