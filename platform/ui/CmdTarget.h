#pragma once
// The root of every class that has a message map. It finds and runs the
// handler of a message, a command or a notification; a handler that throws is
// reported (FaultReporter) and the message counts as handled. Command routing
// between windows, views and documents builds on OnCmdMsg.

#include "platform/ui/MessageMap.h"

enum class CmdKind { Command, Notify };

class CCmdTarget {
public:
    CCmdTarget() = default;
    CCmdTarget(const CCmdTarget&) = delete;
    CCmdTarget& operator=(const CCmdTarget&) = delete;
    virtual ~CCmdTarget() = default;

    // Runs the handler of a command or notification (WM_COMMAND code and id, or
    // WM_NOTIFY code and id) from this object's map. TRUE when handled.
    virtual BOOL OnCmdMsg(UINT nID, UINT nCode, CmdKind kind, MsgArgs& args);

protected:
    static const MsgMap* GetThisMessageMap();
    virtual const MsgMap* GetMessageMap() const;

    // Runs the handler of a window message (ON_MESSAGE, ON_WM_*). TRUE when found.
    BOOL DispatchMessageEntry(UINT message, MsgArgs& args);
    // Runs the handler of a notification reflected back to the control.
    BOOL DispatchReflected(UINT nCode, CmdKind kind, MsgArgs& args);

private:
    BOOL RunEntry(const MsgMapEntry& entry, MsgArgs& args);
};
