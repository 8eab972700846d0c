/*
 * Looks up handlers in a chain of static message maps and runs them behind one exception barrier.
 * The three dispatch methods differ in which entries they match; each searches from the most
 * derived table up through the bases, and the first match ends the search. A miss returns FALSE,
 * so the caller can try elsewhere.
 */
#include "platform/ui/CmdTarget.h"

#include <string>
#include <typeinfo>

#include "platform/ui/FaultReporter.h"

// The root table: its null base ends the walk up the classes, and its one entry is the end mark
// FindEntry stops at.
const MsgMap* CCmdTarget::GetThisMessageMap()
{
    static const MsgMapEntry kEntries[] = {MsgMapEntry{}};
    static const MsgMap kMap = {nullptr, kEntries};
    return &kMap;
}

const MsgMap* CCmdTarget::GetMessageMap() const
{
    return GetThisMessageMap();
}

BOOL CCmdTarget::RunEntry(const MsgMapEntry& entry, MsgArgs& args)
{
    // Evaluated only when a fault is reported. The cast shows CN_UPDATE_COMMAND_UI as -1.
    const auto where = [&] {
        return std::string(typeid(*this).name()) + " message " + std::to_string(args.message) + " id " +
               std::to_string(args.id) + " code " + std::to_string(int(args.code));
    };
    try {
        return entry.thunk(*this, args);
    } catch (const std::exception& e) {
        ReportHandlerFault(where(), e.what());
    } catch (...) {
        ReportHandlerFault(where(), "unknown exception");
    }
    return TRUE;
}

namespace {

template <typename Pred>
const MsgMapEntry* FindEntry(const MsgMap* map, Pred pred)
{
    for (; map != nullptr; map = map->base ? map->base() : nullptr) {
        for (const MsgMapEntry* e = map->entries; e->kind != MsgKind::End; ++e) {
            if (pred(*e))
                return e;
        }
    }
    return nullptr;
}

}  // namespace

BOOL CCmdTarget::OnCmdMsg(UINT nID, UINT nCode, CmdKind kind, MsgArgs& args)
{
    const MsgMapEntry* e = FindEntry(GetMessageMap(), [&](const MsgMapEntry& m) {
        if (kind == CmdKind::Command) {
            if (m.kind == MsgKind::Control)
                return m.code == nCode && m.idFirst == nID;
            if (m.kind == MsgKind::ControlRange)
                return m.code == nCode && nID >= m.idFirst && nID <= m.idLast;
            return false;
        }
        if (m.kind == MsgKind::Notify)
            return m.code == nCode && m.idFirst == nID;
        if (m.kind == MsgKind::NotifyRange)
            return m.code == nCode && nID >= m.idFirst && nID <= m.idLast;
        return false;
    });
    if (!e)
        return FALSE;
    // A probe only asks whether a handler exists, so it must leave before the thunk runs;
    // otherwise updating a menu would execute its commands.
    if (args.probeOnly)
        return TRUE;
    args.id = nID;
    args.code = nCode;
    return RunEntry(*e, args);
}

BOOL CCmdTarget::DispatchMessageEntry(UINT message, MsgArgs& args)
{
    const MsgMapEntry* e = FindEntry(GetMessageMap(), [&](const MsgMapEntry& m) {
        if (m.kind == MsgKind::Message)
            return m.message == message;
        // The id is read through a pointer at each dispatch, and zero never matches, so message 0
        // cannot reach an entry whose id is still unset.
        if (m.kind == MsgKind::RegisteredMessage)
            return m.registered && *m.registered != 0 && *m.registered == message;
        return false;
    });
    if (!e)
        return FALSE;
    // The handler's own return value is dropped: finding an entry is enough for TRUE.
    RunEntry(*e, args);
    return TRUE;
}

BOOL CCmdTarget::DispatchReflected(UINT nCode, CmdKind kind, MsgArgs& args)
{
    const MsgKind wanted = kind == CmdKind::Command ? MsgKind::ReflectControl : MsgKind::ReflectNotify;
    const MsgMapEntry* e =
        FindEntry(GetMessageMap(), [&](const MsgMapEntry& m) { return m.kind == wanted && m.code == nCode; });
    if (!e)
        return FALSE;
    args.code = nCode;
    return RunEntry(*e, args);
}
