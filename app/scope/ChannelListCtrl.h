#pragma once

// The list of plotted oscilloscope channels under the plot: one row per
// channel with its number and colour image, the signal, "Units / Div" and
// "Offset". The channels themselves, their lock and the capture side's
// readers are the ScopeChannelList it holds; the control shows its rows.
// The view creates the columns and owns the image list.

#include "app/scope/ScopeChannelList.h"
#include "platform/ui/ListCtrl.h"

class CChannelListCtrl : public CListCtrl, private IChannelRows {
public:
    CChannelListCtrl();
    ~CChannelListCtrl() override;

    ScopeChannelList& Channels() { return m_channels; }

    bool CanAddChannel() const { return m_channels.CanAddChannel(); }
    void GetChannelCount(int& count) const { m_channels.GetChannelCount(count); }
    ChannelResult AddChannel(ScopeSignalEntry& signal) { return m_channels.AddChannel(signal); }
    ScopeChannel* RemoveChannel(int position) { return m_channels.RemoveChannel(position); }
    ChannelResult ReplaceChannelSignal(ScopeSignalEntry& signal, int position)
    {
        return m_channels.ReplaceChannelSignal(signal, position);
    }
    void Renumber() { m_channels.Renumber(); }
    ScopeChannel* GetChannelAt(int position) { return m_channels.GetChannelAt(position); }
    int LookupChannel(int position, ScopeChannel*& out) { return m_channels.LookupChannel(position, out); }
    ScopeChannel* FindChannelBySignal(int32_t signalId) { return m_channels.FindChannelBySignal(signalId); }
    int32_t GetSignalIdAt(int position) { return m_channels.GetSignalIdAt(position); }
    void CollectSignalIds(std::vector<int32_t>& ids) { m_channels.CollectSignalIds(ids); }
    void GetOffsetsInDivisions(int& count, double* values) { m_channels.GetOffsetsInDivisions(count, values); }
    void RefreshStepText(int position) { m_channels.RefreshStepText(position); }
    void RefreshOffsetText(int position) { m_channels.RefreshOffsetText(position); }
    bool SetChannelOffset(int position, double offset) { return m_channels.SetChannelOffset(position, offset); }
    bool StepChannelScale(int position, int delta) { return m_channels.StepChannelScale(position, delta); }
    void ClaimSignalSettings(int position) { m_channels.ClaimSignalSettings(position); }
    std::vector<std::pair<double, double>> GetGainsOffsetsVector() { return m_channels.GetGainsOffsetsVector(); }
    std::vector<ChannelConversion> GetConversionFunctions() { return m_channels.GetConversionFunctions(); }

private:
    void InsertRow(int row, const std::string& text, int image) override;
    void DeleteRow(int row) override;
    void SetRowText(int row, int column, const std::string& text) override;
    void SetRowImage(int row, int image) override;

    ScopeChannelList m_channels;
};
