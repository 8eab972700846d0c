/*
 * Keeps the texts that do not fit in the binary step records, namely comments, label names and
 * sequence names, in a separate record set. Storing and loading build the same query from step
 * index or sequence number, so both sides must change together. Without a record set each method
 * does nothing or reports false. Storing also needs m_storeTexts, while loading does not.
 */
#include "app/model/motion/StepCodec.h"

#include "app/model/motion/StepCodecSupport.h"

namespace qvx_drive {

using namespace step_codec;

// ---- Texts -----------------------------------------------------------------

void StepCodec::StoreStepTexts(const Action& action, int stepIndex)
{
    if (!m_storeTexts || !m_texts)
        return;
    const auto* label = dynamic_cast<const StepLabel*>(&action);
    qvx_sam::RecordQuery query{kStepTextType, label ? kLabelId : kCommentId, StepKey(stepIndex), 0};
    std::vector<qvx_sam::StorageItem> items;
    // A label's record holds its name first and its comment second, and is written even when both
    // are empty, so that HasLabelTexts can find it.
    if (label)
        items.push_back(StringItem(label->GetLabelName()));
    else if (action.GetComment().empty())
        return;  // no record reads back as no comment
    items.push_back(StringItem(action.GetComment()));
    m_texts->PutItems(query, std::move(items));
}

void StepCodec::LoadStepTexts(Action& action, int stepIndex) const
{
    if (!m_texts)
        return;
    auto* label = dynamic_cast<StepLabel*>(&action);
    qvx_sam::RecordQuery query{kStepTextType, label ? kLabelId : kCommentId, StepKey(stepIndex), 0};
    std::vector<std::span<const uint8_t>> items;
    if (!m_texts->GetItems(query, items))
        return;
    // Items are taken in stored order, so a comment is item 1 for a label and item 0 otherwise.
    // Missing items leave the action's text unchanged.
    std::size_t next = 0;
    if (label && next < items.size())
        label->SetLabelName(ItemString(items[next++]));
    if (next < items.size())
        action.SetComment(ItemString(items[next]));
}

bool StepCodec::HasLabelTexts(int stepIndex) const
{
    if (!m_texts)
        return false;
    qvx_sam::RecordQuery query{kStepTextType, kLabelId, StepKey(stepIndex), 0};
    std::vector<std::span<const uint8_t>> items;
    return m_texts->GetItems(query, items);
}

void StepCodec::StoreSequenceName(const Sequence& sequence)
{
    if (!m_storeTexts || !m_texts || sequence.GetName().empty())
        return;
    // Area 2 and sequence 5 give the key 0x01020500.
    qvx_sam::RecordQuery query{kStepTextType, kSequenceNameId,
                               0x01000000u + static_cast<uint32_t>(m_area) * 0x10000u +
                                   static_cast<uint32_t>(sequence.GetNumber()) * 0x100u,
                               0};
    m_texts->PutItem(query, StringItem(sequence.GetName()));
}

void StepCodec::LoadSequenceName(Sequence& sequence) const
{
    if (!m_texts)
        return;
    qvx_sam::RecordQuery query{kStepTextType, kSequenceNameId,
                               0x01000000u + static_cast<uint32_t>(m_area) * 0x10000u +
                                   static_cast<uint32_t>(sequence.GetNumber()) * 0x100u,
                               0};
    std::vector<std::span<const uint8_t>> items;
    if (m_texts->GetItems(query, items) && !items.empty())
        sequence.SetName(ItemString(items[0]));
}

}  // namespace qvx_drive
