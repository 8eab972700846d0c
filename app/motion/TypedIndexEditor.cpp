/*
 * Implements the index editor template that keeps a pointer of the concrete index type in step
 * with the base's move pointer. The bodies live here and not in the header, so the template is
 * usable elsewhere only for the types instantiated at the end.
 */
#include "app/motion/TypedIndexEditor.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "app/model/JoggingSettings.h"
#include "app/model/motion/AbsoluteIndex.h"
#include "app/model/motion/Jog.h"
#include "app/model/motion/MotionCache.h"
#include "app/model/motion/RegistrationIndex.h"
#include "app/model/motion/RelativeIndex.h"
#include "app/model/motion/RotaryIndex.h"
#include "app/model/motion/StorageAreaImage.h"
#include "app/motion/MoveEditorContext.h"
#include "app/motion/MoveEditorSupport.h"
#include "app/units/FixedPointFormat.h"
#include "app/units/NumberFormatter.h"

namespace kv_ii {

using namespace move_editor_support;

template <typename TIndex>
TypedIndexEditor<TIndex>::TypedIndexEditor(TIndex* move, IMoveEditorContext* context)
    : IndexEditor(move, context),
      m_typed(move)
{
}

template <typename TIndex>
void TypedIndexEditor<TIndex>::SetMove(qvx_drive::Move* move)
{
    // Set before the base call, so that whatever the base runs while switching moves already finds
    // the new typed pointer. The base receives the move even if it is of another kind.
    m_typed = As<TIndex>(move);
    IndexEditor::SetMove(move);
}

// A further index type needs its own line here, or its users fail to link.
template class TypedIndexEditor<qvx_drive::AbsoluteIndex>;

template class TypedIndexEditor<qvx_drive::RelativeIndex>;

template class TypedIndexEditor<qvx_drive::RotaryIndex>;

template class TypedIndexEditor<qvx_drive::RegistrationIndex>;

}  // namespace kv_ii
