/*
 * Gives the view indexed access to the steps of one sequence, which is identified by area and
 * number and looked up in the cache on every call. Step descriptions and validity are worked out
 * on request, with a pending index edit taking the place of the stored index. Changes made through
 * this class end in SetModified, which tells the project, the cache and the owner window.
 */
#include "app/motion/SequenceStepList.h"
#include "app/motion/SeqConfigViewSupport.h"

using namespace kv_resources;

SequenceStepList::SequenceStepList(qvx_drive::MotionCache* cache, int area, int number, CWnd* owner)
    : m_cache(cache),
      m_area(area),
      m_number(number),
      m_owner(owner)
{
}

// No pointer is kept, so a sequence object replaced in the cache is picked up by the next call.
qvx_drive::Sequence* SequenceStepList::GetSequence() const
{
    return m_cache != nullptr ? m_cache->GetSequence(m_area, m_number) : nullptr;
}

int SequenceStepList::GetStepCount() const
{
    qvx_drive::Sequence* sequence = GetSequence();
    return sequence != nullptr ? sequence->GetStepCount() : 0;
}

qvx_drive::Step* SequenceStepList::GetStepAt(int index) const
{
    qvx_drive::Sequence* sequence = GetSequence();
    return sequence != nullptr ? sequence->GetStep(index) : nullptr;
}

// The step must have passed IsMoveStep, since the cast is unchecked. The pending edit is used only
// if both kind and number match: an edit of index 5 changes every step that refers to index 5 and
// no other.
const qvx_drive::Move* SequenceStepList::ShownMove(qvx_drive::Step* step, const qvx_drive::Index* pending)
{
    const qvx_drive::Move* move = static_cast<qvx_drive::MoveStep*>(step)->GetMove();
    if (pending != nullptr && move != nullptr && move->GetMoveKind() == pending->GetMoveKind() &&
        move->GetNumber() == pending->GetNumber())
        return pending;
    return move;
}

void SequenceStepList::Describe(int index, std::string& text, std::string& comment,
                                const qvx_drive::Index* pending) const
{
    text.clear();
    comment.clear();
    qvx_drive::Step* step = GetStepAt(index);
    if (step == nullptr)
        return;
    if (step->GetCategory() == qvx_drive::kInvalidCategory) {
        text = "Invalid";
        return;
    }
    if (seq_config_view::IsMoveStep(step)) {
        const auto* move = dynamic_cast<const qvx_drive::Index*>(ShownMove(step, pending));
        if (move == nullptr) {
            text = "Invalid";
            return;
        }
        std::string name = move->GetName();
        // An unnamed index is shown by its type text, followed by its number as in "(Index 5)".
        // The buffer cuts longer results to 159 characters.
        if (name.empty())
            kv_ii::GetIndexTypeText(static_cast<int>(move->GetIndexType()), name);
        char buffer[160];
        std::snprintf(buffer, sizeof buffer, "%s (Index %d)", name.c_str(), static_cast<int>(move->GetNumber()));
        text = buffer;
        comment = move->GetSecondName();
        return;
    }
    qvx_drive::Action* action = qvx_drive::ActionOf(step);
    std::unique_ptr<kv_ii::ActionEditor> editor = action != nullptr ? kv_ii::CreateActionEditor(action) : nullptr;
    if (editor == nullptr) {
        text = "Unsupported";
    } else {
        editor->SetContext(m_cache, m_area, GetSequence());
        editor->GetStepText(text);
    }
    // The comment is filled in even for an action without an editor, whose text is "Unsupported".
    if (action != nullptr)
        comment = action->GetComment();
}

bool SequenceStepList::IsStepValid(int index, const qvx_drive::Index* pending) const
{
    qvx_drive::Step* step = GetStepAt(index);
    if (step == nullptr || step->GetCategory() == qvx_drive::kInvalidCategory)
        return false;
    if (seq_config_view::IsMoveStep(step)) {
        const qvx_drive::Move* move = ShownMove(step, pending);
        return move != nullptr && move->IsValid();
    }
    qvx_drive::Action* action = qvx_drive::ActionOf(step);
    return action != nullptr && action->IsValid();
}

std::unique_ptr<qvx_drive::Step> SequenceStepList::RemoveAt(int index)
{
    qvx_drive::Sequence* sequence = GetSequence();
    if (sequence == nullptr)
        return nullptr;
    std::unique_ptr<qvx_drive::Step> step = sequence->TakeStep(index);
    // An index that yields no step changes nothing, so nothing is marked modified.
    if (step != nullptr)
        SetModified();
    return step;
}

void SequenceStepList::InsertAt(std::unique_ptr<qvx_drive::Step> step, int position)
{
    qvx_drive::Sequence* sequence = GetSequence();
    // The count is the one after any removal. Moving step 1 of three down leaves two steps and a
    // target of 2, which MoveSelectedStepDown turns into -1 to append.
    if (sequence == nullptr || step == nullptr || position > sequence->GetStepCount())
        return;
    if (position < 0)
        sequence->AppendStep(std::move(step));
    else
        sequence->InsertStep(position, std::move(step));
    SetModified();
}

std::string SequenceStepList::GetName() const
{
    qvx_drive::Sequence* sequence = GetSequence();
    return sequence != nullptr ? sequence->GetName() : std::string();
}

void SequenceStepList::SetName(const std::string& text)
{
    qvx_drive::Sequence* sequence = GetSequence();
    // An unchanged name returns early, which avoids a false modified mark and a needless round of
    // notifications.
    if (sequence == nullptr || sequence->GetName() == text)
        return;
    sequence->SetName(text);
    SetModified();
    kv_ii::NotifyAllMoveSubscribers();
}

void SequenceStepList::SetModified()
{
    if (IEditingServices* editing = GetEditingServices())
        editing->SetProjectModified();
    if (m_cache != nullptr)
        m_cache->SetModified();
    // SendMessage returns only after the owner has handled the change, so its handler runs inside
    // the modifying call. The handle test skips an owner whose window does not exist.
    if (m_owner != nullptr && m_owner->GetSafeHwnd() != nullptr)
        m_owner->SendMessage(WM_DATA_CHANGED, 1, 0);
}
