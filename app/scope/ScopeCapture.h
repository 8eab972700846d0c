#pragma once

// The oscilloscope's capture side, without the window: it sets the trace up
// on the drive (channel selectors, trace length, trigger), runs the capture
// thread that polls the trace status, requests the sampled words in chunks
// as verified reads, decodes the rows the server queued and re-arms the
// trace, and keeps the capture file.
//
// Threads: the user-interface thread calls everything but CaptureThreadProc.
// They meet at the command queue (parameter codes under the command lock),
// the logger pointer (under the logger lock) and the channel list (its own
// lock, read by the capture thread only through its locked readers). The
// capture thread never calls into the plot: it decodes into a sample block
// and hands it to the host (PlotBlockPosted), which draws it on its own
// thread (TakePlotBlock). So StopCapture can always join the thread.
//
// A failed IPellix call throws the program's COM error on the calling
// thread. On the capture thread it is caught, counted as a failed capture
// and reported once per run.

#include <array>
#include <atomic>
#include <boost/thread/condition_variable.hpp>
#include <boost/thread/mutex.hpp>
#include <boost/thread/thread.hpp>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/scope/ScopeCaptureHost.h"
#include "app/scope/ScopeChannelList.h"
#include "app/scope/ScopeGate.h"
#include "app/scope/ScopeSignalTable.h"
#include "app/scope/TraceLogger.h"
#include "interfaces/IPellix.h"

namespace kv_scope {

// The settings kept from one opening of the oscilloscope to the next.
struct LastScopeSettings {
    int32_t triggerSource = 75;
    int32_t timeBase = 1;
    double triggerLevel = 0.0;
    int32_t traceDepthValue = 100;  // 0x60004
    int32_t triggerMode = 2;
    int32_t slope = 0;
    int32_t acquisitionRange = 0;
    int32_t scaleValue = 1;
    std::array<int32_t, 8> channels{75, 76, 0, 0, 0, 0, 0, 0};
    int32_t rollValue = 2;  // 0x60000
};
LastScopeSettings& TheLastScopeSettings();

// The process-wide state of the one capture.
struct ScopeCaptureState {
    std::atomic<bool> stop{false};
    std::atomic<bool> pause{false};
    // Guards the pause flag's waits.
    boost::mutex pauseLock;
    boost::condition_variable pauseChanged;
    std::unique_ptr<boost::thread> thread;
    ScopeGate singleShot;
    std::atomic<int32_t> wordsPerRow{0};
    std::atomic<int32_t> rowsPerFetch{100};
    std::atomic<int32_t> rowsAfterRearm{100};
    std::atomic<int32_t> traceDepth{100};
    std::atomic<int32_t> pollInterval{30};
    // Tickets of verified reads not yet collected; survive the thread.
    std::deque<uint32_t> pendingTickets;
    int32_t failureCount = 0;
};
ScopeCaptureState& TheScopeCaptureState();

// The trigger modes of the settings page.
enum ScopeTriggerMode : int32_t { kTriggerNormal = 0, kTriggerSingle = 1, kTriggerAuto = 2, kTriggerRoll = 3 };
// The acquisition range that scrolls (Roll).
constexpr int32_t kRollRange = 2;

// What the run button shows; the capture thread reads and sets it.
enum class RunButton : int32_t { ShowsRun = 0, ShowsStop = 1 };

// Rows decoded by one fetch, in plot units, channel after channel
// (channel i, row r at i x rows + r). A block with clearFirst clears the
// plot's data before its rows are drawn.
struct ScopePlotBlock {
    int32_t channels = 0;
    int32_t rows = 0;
    double step = 1.0;
    bool roll = false;
    double start = 0.0;
    bool clearFirst = false;
    std::vector<double> values;
};

class ScopeCapture {
public:
    static constexpr int32_t kConnectionTimer = 80;
    static constexpr int32_t kOffsetsTimer = 90;
    static constexpr int32_t kMaxChannels = 8;
    static constexpr uint32_t kFrontOfQueue = 0x2000000;
    static constexpr const char* kSamplesLost =
        "Samples were lost: the drive's trace buffer ran over. The trace was started again.";

    ScopeCapture(IPellix* pellix, IScopeCaptureHost& host, ScopeChannelList& channels, ScopeSignalMap& signalTable,
                 ScopeCaptureState& state = TheScopeCaptureState());
    ScopeCapture(const ScopeCapture&) = delete;
    ScopeCapture& operator=(const ScopeCapture&) = delete;
    // Stops a running capture and closes the capture file.
    ~ScopeCapture();

    // ---- tables ----
    static double PretriggerFactor(int32_t positionPercent);
    // 0x40002 + n for n from 1 to 127, else 0.
    static uint32_t TraceReadCode(int32_t words);
    static const std::array<COLORREF, 8>& TraceColours();
    // Issues the verified reads that bring `words` trace words; false (and
    // nothing sent) when the row width cannot be formed.
    static bool QueueSampleReads(IPellix& pellix, bool splitLayout, int32_t words, int32_t rowsPerFetch,
                                 std::deque<uint32_t>& tickets, int32_t& lastCount);

    // ---- user-interface thread ----
    void SetInitialised(bool initialised) { m_initialised = initialised; }
    bool Initialised() const { return m_initialised; }
    void QueueCommand(uint32_t code);
    void StartCapture();
    void StopCapture();
    void OnTimer(int32_t id);
    void ShowOffline();
    void ResumeAfterReconnect();
    void Pause();
    void Resume();
    bool Paused() const { return m_state.pause.load(); }
    bool Offline() const { return m_offline; }
    void ApplyChannelsToDrive();
    void ApplyTriggerMode();
    void ResendScopeSettings();
    // The engine's part of removing every channel; `removing` is told each
    // signal id before its channel goes.
    void RemoveAllChannels(const std::function<void(int32_t)>& removing = {});
    // A level in drive units to the drive and re-armed.
    void SetTriggerLevel(double driveLevel);
    // Height of the trigger marker in percent of the plot.
    static double TriggerMarkerPercent(double gain, double channelOffset, double level);
    void ToggleDataCapture();
    bool CaptureFileOpen();
    // Closes an open capture file after "Capture file will be closed.".
    void CloseCaptureFileWithNotice();
    int32_t ChannelCount() const { return m_channelCount; }
    void SetCachedLayout(int32_t rows, int32_t channels);
    // The block waiting to be drawn, if any.
    std::optional<ScopePlotBlock> TakePlotBlock();
    std::size_t UndrawnBlocks();
    std::size_t LoggerQueuedRows();
    RunButton GetRunButton() const { return m_runButton.load(); }
    // The run button pressed: shows "Stop" and releases a Single capture.
    void PressRun();
    void SetRunButton(RunButton shows) { m_runButton = shows; }
    double RollPosition() const { return m_rollPosition.load(); }
    // The next Roll block starts at the plot's left edge again.
    void ResetRollPosition() { m_rollPosition = 0.0; }
    std::array<double, 4> AnalogInputOffsets();
    std::vector<double> GetAnalogInputOffsets();

    // ---- capture thread ----
    uint32_t TakeCommand();
    int CaptureThreadProc();

private:
    enum class Step { AwaitTrace, AwaitWords, RequestSamples, CollectSamples };
    struct Pass {
        Step step = Step::AwaitTrace;
        bool streaming = false;
        int32_t lastCount = 0;
        bool good = true;
    };

    IPellix& Server();
    bool SplitLayout();
    bool CombinedLayout();
    bool Available(uint32_t code);
    int32_t Int(uint32_t code);
    void SetInt(uint32_t code, int32_t value);
    // A verified read at the front of the queue, waited for; false when it
    // was not queued, failed, or the stop came first.
    bool VerifiedRead(uint32_t code);
    std::optional<int32_t> ReadTraceState();
    int32_t GetTraceState();
    std::optional<int32_t> ReadTraceCount();
    int32_t GetTraceCount();
    int32_t GetTraceDepthWords();
    void ReadPartialRowCount(int32_t& rows);
    // Waits for a ticket; false when it failed or the stop came first.
    bool CollectTicket(uint32_t ticket);
    void DrainStaleTickets();
    void WaitWhilePaused();
    void RunPass(Pass& pass);
    void FailedPass();
    // A streamed count the drive cannot mean: re-arm, tell the user once.
    void SamplesLost();
    void PlotCapture(bool captureOk);
    bool FetchTraceRows(std::vector<double>& store, int32_t rows, int32_t channels);
    void Post(ScopePlotBlock block);
    void PostClear();
    void CloseCaptureFile();
    // Closes the capture file and tells the user when it misses rows.
    void CloseCaptureFileAndReport();
    bool Stopping() const { return m_state.stop.load(); }

    IPellix* m_pellix;
    IScopeCaptureHost& m_host;
    ScopeChannelList& m_channels;
    ScopeSignalMap& m_signals;
    ScopeCaptureState& m_state;

    boost::mutex m_commandLock;
    std::deque<uint32_t> m_commands;
    int32_t m_connectionTimer = 0;
    int32_t m_offsetsTimer = 0;
    std::atomic<bool> m_stopped{false};
    std::atomic<bool> m_initialised{false};
    std::atomic<int32_t> m_channelCount{0};
    int32_t m_plotChannels = 0;
    bool m_offline = false;
    std::atomic<double> m_rollPosition{0.0};
    boost::mutex m_offsetsLock;
    std::array<double, 4> m_analogOffsets{};
    boost::mutex m_loggerLock;
    std::unique_ptr<TraceLogger> m_logger;
    std::atomic<int32_t> m_cachedRows{100};
    std::atomic<int32_t> m_cachedChannels{2};
    std::atomic<RunButton> m_runButton{RunButton::ShowsStop};
    std::atomic<bool> m_failureReported{false};
    std::atomic<bool> m_lossReported{false};
    boost::mutex m_blockLock;
    std::optional<ScopePlotBlock> m_block;
    std::vector<double> m_fetch;
    std::vector<double> m_column;
};

}  // namespace kv_scope
