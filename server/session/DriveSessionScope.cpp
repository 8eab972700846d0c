// The oscilloscope's trace: the samples the communication thread collects
// in the scope trace block, handed out converted by the scope user view.
// None of these takes the session's parameter lock: the trace block guards
// its lists itself, and the view takes the store lock for what it reads.

#include <algorithm>
#include <limits>

#include "server/blocks/ScopeTraceData.h"
#include "server/blocks/ScopeUserData.h"
#include "server/session/DriveSession.h"
#include "server/store/DriveParameterStore.h"

namespace {

constexpr uint32_t kTraceSlot = 0x04;
constexpr uint32_t kScopeViewKey = 0x8000;

}  // namespace

CScopeTraceData* CDriveSession::ScopeTrace()
{
    return dynamic_cast<CScopeTraceData*>(store_->BlockAt(kTraceSlot));
}

void CDriveSession::ClearTraceData()
{
    if (CScopeTraceData* trace = ScopeTrace())
        trace->ClearSamples(0);
}

void CDriveSession::SetRollModeBlockSize(int32_t size)
{
    if (CScopeTraceData* trace = ScopeTrace())
        trace->SetRollModeBlockSize(static_cast<uint32_t>(size));
}

int32_t CDriveSession::GetTraceDataSize()
{
    CScopeTraceData* trace = ScopeTrace();
    const uint32_t bytes = trace != nullptr ? trace->SampleByteCount() : 0;
    return static_cast<int32_t>(std::min<uint32_t>(bytes, std::numeric_limits<int32_t>::max()));
}

std::size_t CDriveSession::GetTraceData(int32_t traceDepth, double* traceData)
{
    auto* view = dynamic_cast<CScopeUserData*>(store_->ViewAt(kScopeViewKey));
    return view != nullptr ? view->GetScaledTraceData(traceDepth, traceData) : 0;
}
