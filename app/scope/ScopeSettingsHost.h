#pragma once
// What the scope settings page needs of the window that holds it: the
// server, the plot, the channel list and the selected channel, the capture
// engine's commands, and the view's own steps that follow a page change. The
// page reaches its window only through this, so the page and the window
// each build without the other's insides.

#include <array>
#include <cstdint>

#include "app/scope/ScopeCapture.h"

class CChannelListCtrl;
class CiPlotX;
struct IPellix;
struct ScopeChannel;

class IScopeSettingsHost {
public:
    // The limits of the plot: the three measurement cursors and the trigger
    // marker.
    static constexpr int kTimeCursors = 0;
    static constexpr int kTriggerMarker = 3;

    // The six cursor positions in divisions, shared by every scope window:
    // t1, t2 of the time cursors, then y1, y2 of value measurement 1 and of
    // value measurement 2.
    static std::array<double, 6>& CursorPositions()
    {
        static std::array<double, 6> positions{};
        return positions;
    }

    // Throws the program's COM error when there is no server.
    virtual IPellix& Server() = 0;
    virtual bool HasServer() const = 0;
    virtual bool IsEngineeringMode() = 0;
    virtual CiPlotX& Plot() = 0;
    virtual CChannelListCtrl& ChannelList() = 0;
    virtual ScopeChannel* SelectedChannel() const = 0;
    virtual int SelectedIndex() const = 0;
    // Throws when a torque cannot be converted (the torque constant is
    // unknown).
    virtual double ToDriveUnits(double value, int unitKind) = 0;

    // ---- the capture engine ----
    virtual bool Initialised() const = 0;
    virtual void QueueCommand(uint32_t code) = 0;
    virtual void ApplyChannelsToDrive() = 0;
    virtual void ApplyTriggerMode() = 0;
    virtual void PulseCaptureGate() = 0;
    virtual void SetRunButton(kv_scope::RunButton shown) = 0;

    // ---- the window's steps after a page change ----
    virtual void ResetRollPosition() = 0;
    virtual void UpdateTriggerLevelDisplay() = 0;
    // The page's trigger mode and acquisition range for the capture thread.
    virtual void MirrorPageSettings() = 0;

protected:
    ~IScopeSettingsHost() = default;
};
