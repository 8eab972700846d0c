#include "app/motion/ActionEditor.h"

#include <algorithm>

#include "app/connection/COMDriveAdapter.h"
#include "app/framework/editing/EditingServices.h"
#include "app/model/ControlBoardSection.h"
#include "app/model/ControlBoardSettings.h"
#include "app/model/DriveModel.h"
#include "app/model/DriveModelRegistry.h"
#include "app/model/SoftwareSection.h"
#include "app/model/SourceSlotInfo.h"
#include "app/model/UnitConversionTable.h"
#include "app/model/WorkingUnitSettings.h"
#include "app/model/motion/ActionStep.h"
#include "app/model/motion/BitSetTest.h"
#include "app/model/motion/BitSetUnary.h"
#include "app/model/motion/BitSetWait.h"
#include "app/model/motion/MotionCache.h"
#include "app/model/motion/RegisterWait.h"
#include "app/model/motion/SeqStart.h"
#include "app/model/motion/Sequence.h"
#include "app/model/motion/StepJump.h"
#include "app/model/motion/StepLabel.h"
#include "app/model/motion/WaitTime.h"
#include "app/model/transfer/TransferManager.h"
#include "app/model/transfer/TransferManagerRegistry.h"
#include "app/motion/StepEditors.h"
#include "app/motion/StepTypeNames.h"

namespace kv_ii {
namespace {

// The control board's transfer class; its resource counts 2 and 3 are the
// digital inputs and outputs.
constexpr int kControlBoardClass = 8;
constexpr int kInputCount = 2;
constexpr int kOutputCount = 3;
// The shared source slots of the drive configuration.
constexpr int kSharedSlots = 2;
constexpr int kPositionQuantity = 0;

class ApplicationStepContext : public IStepEditorContext {
public:
    int GetInputCount() override { return IoCount(kInputCount); }
    int GetOutputCount() override { return IoCount(kOutputCount); }
    double GetPositionScale() override
    {
        qvx_drive::DriveModel* model = Model();
        return model != nullptr ? model->GetSourceScale(qvx_drive::kSlotPositionFeedback, kSharedSlots) : 1.0;
    }
    double ToUserPosition(double value) override
    {
        const qvx_drive::UnitConversionTable* table = Table();
        return table != nullptr ? table->ToUserUnits(kPositionQuantity, value) : value;
    }
    double FromUserPosition(double value) override
    {
        const qvx_drive::UnitConversionTable* table = Table();
        return table != nullptr ? table->FromUserUnits(kPositionQuantity, value) : value;
    }

private:
    static qvx_drive::IDataRequester* Adapter()
    {
        IEditingServices* services = GetEditingServices();
        return services != nullptr ? services->GetDriveAdapter() : nullptr;
    }
    static qvx_drive::DriveModel* Model()
    {
        qvx_drive::IDataRequester* adapter = Adapter();
        return adapter != nullptr ? qvx_drive::GetDriveModel(adapter, 0) : nullptr;
    }
    static const qvx_drive::UnitConversionTable* Table()
    {
        qvx_drive::DriveModel* model = Model();
        return model != nullptr ? model->GetSoftware().GetWorkingUnits().GetConversionTable() : nullptr;
    }
    static int IoCount(int type)
    {
        qvx_drive::IDataRequester* adapter = Adapter();
        if (adapter == nullptr) {
            return 0;
        }
        if (qvx_drive::TransferManager* manager = kv_drive::GetTransferManager(adapter)) {
            manager->EnsureTransfer(kControlBoardClass);
        }
        qvx_drive::DriveModel* model = qvx_drive::GetDriveModel(adapter, 0);
        return model != nullptr ? std::max(0, static_cast<int>(model->GetControlBoard().GetBoard().GetIoCount(type)))
                                : 0;
    }
};

}  // namespace

IStepEditorContext& GetApplicationStepEditorContext()
{
    static ApplicationStepContext context;
    return context;
}

std::string NumberedText(const std::string& word, int number)
{
    return word + " " + std::to_string(number);
}

// ---- ActionSource ----

void ActionSource::AddSubscriber(IActionSubscriber* subscriber)
{
    if (subscriber == nullptr) {
        return;
    }
    if (std::find(m_subscribers.begin(), m_subscribers.end(), subscriber) == m_subscribers.end()) {
        m_subscribers.push_back(subscriber);
    }
    subscriber->Update(m_action);
}

void ActionSource::RemoveSubscriber(IActionSubscriber* subscriber)
{
    m_subscribers.erase(std::remove(m_subscribers.begin(), m_subscribers.end(), subscriber), m_subscribers.end());
}

void ActionSource::SetAction(qvx_drive::Action* action)
{
    m_action = action;
    NotifySubscribers();
}

void ActionSource::NotifySubscribers()
{
    // A subscriber may leave while it is told: walk a copy.
    const std::vector<IActionSubscriber*> subscribers = m_subscribers;
    for (IActionSubscriber* subscriber : subscribers) {
        if (std::find(m_subscribers.begin(), m_subscribers.end(), subscriber) != m_subscribers.end()) {
            subscriber->Update(m_action);
        }
    }
}

// ---- ActionEditor ----

ActionEditor::ActionEditor(qvx_drive::Action* action, IStepEditorContext* context)
    : ActionSource(action),
      m_action(action),
      m_context(context != nullptr ? context : &GetApplicationStepEditorContext())
{
}

ActionEditor::~ActionEditor()
{
    SetAction(nullptr);
    ClearSubscribers();
}

bool ActionEditor::GetString(int field, std::string& text)
{
    if (field != kFieldComment || m_action == nullptr) {
        return QVXDataEditor::GetString(field, text);
    }
    text = m_action->GetComment();
    return true;
}

bool ActionEditor::SetString(int field, const std::string& text)
{
    if (field != kFieldComment || m_action == nullptr) {
        return QVXDataEditor::SetString(field, text);
    }
    m_action->SetComment(text);
    return true;
}

void ActionEditor::OnModified()
{
    if (m_cache != nullptr) {
        m_cache->SetModified(true);
    }
    SetAction(m_action);
}

void ActionEditor::GetStepText(std::string& text)
{
    text.clear();
    if (m_action != nullptr) {
        const int kind = static_cast<int>(m_action->GetKind());
        GetStepTypeName(static_cast<int>(qvx_drive::GetStepCategory(m_action->GetKind())), kind, text);
    }
}

int ActionEditor::GetTemplateId()
{
    return 143;
}

void ActionEditor::SetContext(qvx_drive::MotionCache* cache, int area, qvx_drive::Sequence* sequence)
{
    m_cache = cache;
    m_area = area;
    m_sequence = sequence;
}

void ActionEditor::BuildStartableSequences(std::vector<qvx_drive::Sequence*>& list)
{
    list.clear();
    qvx_drive::SequenceArea* area = m_cache != nullptr ? m_cache->GetArea(m_area) : nullptr;
    if (area == nullptr) {
        return;
    }
    const int slots = m_cache->GetSequenceSlotCount(m_area);
    for (int number = 0; number < slots; ++number) {
        qvx_drive::Sequence* sequence = area->FindSequence(number);
        if (sequence != nullptr && sequence != m_sequence && sequence->GetStepCount() > 0) {
            list.push_back(sequence);
        }
    }
}

void ActionEditor::BuildLabelList(std::vector<qvx_drive::Step*>& list)
{
    list.clear();
    if (m_sequence == nullptr) {
        return;
    }
    for (int i = 0; i < m_sequence->GetStepCount(); ++i) {
        qvx_drive::Step* step = m_sequence->GetStep(i);
        auto* actionStep = dynamic_cast<qvx_drive::ActionStep*>(step);
        if (actionStep != nullptr && step->GetControlKind() == qvx_drive::kStepLabelKind &&
            actionStep->GetAction() != nullptr && actionStep->GetAction()->IsValid()) {
            list.push_back(step);
        }
    }
}

void ActionEditor::FillSequenceEntries(const std::vector<qvx_drive::Sequence*>& list, EnumEntries& entries)
{
    entries.clear();
    for (std::size_t i = 0; i < list.size(); ++i) {
        entries.push_back({static_cast<int>(i), FormatSequenceName(*list[i])});
    }
}

void ActionEditor::FillLabelEntries(const std::vector<qvx_drive::Step*>& list, EnumEntries& entries)
{
    entries.clear();
    for (std::size_t i = 0; i < list.size(); ++i) {
        auto* step = dynamic_cast<qvx_drive::ActionStep*>(list[i]);
        auto* label = step != nullptr ? dynamic_cast<qvx_drive::StepLabel*>(step->GetAction()) : nullptr;
        entries.push_back({static_cast<int>(i), label != nullptr ? label->GetLabelName() : std::string()});
    }
}

int ActionEditor::GetInputCount()
{
    return m_context->GetInputCount();
}

int ActionEditor::GetOutputCount()
{
    return m_context->GetOutputCount();
}

bool ActionEditor::GetTargetPosition(const qvx_drive::Test& test, int& value)
{
    value = 0;
    if (test.GetOutcome() == qvx_drive::Test::kStartSequence) {
        std::vector<qvx_drive::Sequence*> list;
        BuildStartableSequences(list);
        const auto found = std::find(list.begin(), list.end(), test.GetTargetSequence());
        if (test.GetTargetSequence() == nullptr || found == list.end()) {
            return false;
        }
        value = static_cast<int>(found - list.begin());
        return true;
    }
    if (test.GetOutcome() == qvx_drive::Test::kJumpTo) {
        std::vector<qvx_drive::Step*> list;
        BuildLabelList(list);
        const auto found = std::find(list.begin(), list.end(), test.GetTargetStep());
        if (test.GetTargetStep() == nullptr || found == list.end()) {
            return false;
        }
        value = static_cast<int>(found - list.begin());
        return true;
    }
    return false;
}

bool ActionEditor::SetTargetPosition(qvx_drive::Test& test, int position)
{
    test.SetTargetSequence(nullptr);
    test.SetTargetStep(nullptr);
    if (test.GetOutcome() == qvx_drive::Test::kStartSequence) {
        std::vector<qvx_drive::Sequence*> list;
        BuildStartableSequences(list);
        if (position < 0 || position >= static_cast<int>(list.size())) {
            return false;
        }
        test.SetTargetSequence(list[static_cast<std::size_t>(position)]);
        return true;
    }
    if (test.GetOutcome() == qvx_drive::Test::kJumpTo) {
        std::vector<qvx_drive::Step*> list;
        BuildLabelList(list);
        if (position < 0 || position >= static_cast<int>(list.size())) {
            return false;
        }
        test.SetTargetStep(list[static_cast<std::size_t>(position)]);
        return true;
    }
    return position == 0;
}

void ActionEditor::GetTargetEntries(const qvx_drive::Test& test, EnumEntries& entries)
{
    entries.clear();
    if (test.GetOutcome() == qvx_drive::Test::kStartSequence) {
        std::vector<qvx_drive::Sequence*> list;
        BuildStartableSequences(list);
        FillSequenceEntries(list, entries);
    } else if (test.GetOutcome() == qvx_drive::Test::kJumpTo) {
        std::vector<qvx_drive::Step*> list;
        BuildLabelList(list);
        FillLabelEntries(list, entries);
    }
}

void ActionEditor::GetOutcomeEntries(int first, int last, EnumEntries& entries)
{
    static const char* const kOutcomes[] = {"Error", "End", "Start Sequence", "Jump to", "Continue"};
    entries.clear();
    std::vector<qvx_drive::Sequence*> sequences;
    BuildStartableSequences(sequences);
    std::vector<qvx_drive::Step*> labels;
    BuildLabelList(labels);
    for (int outcome = first; outcome <= last; ++outcome) {
        if ((outcome == qvx_drive::Test::kStartSequence && sequences.empty()) ||
            (outcome == qvx_drive::Test::kJumpTo && labels.empty())) {
            continue;
        }
        entries.push_back({outcome, kOutcomes[outcome]});
    }
}

// ---- the factory ----

std::unique_ptr<ActionEditor> CreateActionEditor(qvx_drive::Action* action, IStepEditorContext* context)
{
    if (action == nullptr) {
        return nullptr;
    }
    switch (action->GetKind()) {
    case qvx_drive::kSeqStartKind:
        if (auto* start = dynamic_cast<qvx_drive::SeqStart*>(action)) {
            return std::make_unique<SeqStartEditor>(start, context);
        }
        return nullptr;
    case qvx_drive::kStepLabelKind:
        if (auto* label = dynamic_cast<qvx_drive::StepLabel*>(action)) {
            return std::make_unique<StepLabelEditor>(label, context);
        }
        return nullptr;
    case qvx_drive::kStepJumpKind:
        if (auto* jump = dynamic_cast<qvx_drive::StepJump*>(action)) {
            return std::make_unique<StepJumpEditor>(jump, context);
        }
        return nullptr;
    case qvx_drive::kBitSetWaitKind: {
        auto* wait = dynamic_cast<qvx_drive::BitSetWait*>(action);
        if (wait == nullptr) {
            return nullptr;
        }
        switch (wait->GetBitSet()) {
        case 0:
            return std::make_unique<WaitInputEditor>(wait, context);
        case 2:
            return std::make_unique<WaitUserBitEditor>(wait, context);
        case 3:
            return std::make_unique<WaitEventEditor>(wait, context);
        default:
            return nullptr;
        }
    }
    case qvx_drive::kRegisterWaitKind:
        if (auto* wait = dynamic_cast<qvx_drive::RegisterWait*>(action)) {
            return std::make_unique<WaitValueEditor>(wait, context);
        }
        return nullptr;
    case qvx_drive::kWaitTimeKind:
        if (auto* wait = dynamic_cast<qvx_drive::WaitTime*>(action)) {
            return std::make_unique<WaitTimeEditor>(wait, context);
        }
        return nullptr;
    case qvx_drive::kBitSetTestKind: {
        auto* test = dynamic_cast<qvx_drive::BitSetTest*>(action);
        if (test == nullptr) {
            return nullptr;
        }
        if (test->GetSourceA() == 0) {
            return std::make_unique<TestInputEditor>(test, context);
        }
        if (test->GetSourceA() == 3) {
            return std::make_unique<TestEventEditor>(test, context);
        }
        if (test->GetSourceB() == 1) {
            return std::make_unique<TestLogicBitEditor>(test, context);
        }
        return nullptr;
    }
    case qvx_drive::kBitSetUnaryKind: {
        auto* unary = dynamic_cast<qvx_drive::BitSetUnary*>(action);
        if (unary == nullptr) {
            return nullptr;
        }
        switch (unary->GetBitSet()) {
        case 0:
            return std::make_unique<CtrlOutputEditor>(unary, context);
        case 1:
            return std::make_unique<CtrlLogicBitEditor>(unary, context);
        default:
            return nullptr;
        }
    }
    case qvx_drive::kMoveKind:
        return nullptr;
    default:
        return std::make_unique<ActionEditor>(action, context);
    }
}

}  // namespace kv_ii
