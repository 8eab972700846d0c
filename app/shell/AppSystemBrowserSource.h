#pragma once
// The System Browser's readings from the application: the drive-values
// model after the transfer class is ensured, the server's cached parameters
// and the motion-engine commander. Sequence names come from the
// application's motion cache, and so do index names: the name of the index
// that heads the index's sequence, when it has one.

#include "app/shell/SystemBrowserSource.h"

class CKavelin300App;

class CAppSystemBrowserSource : public ISystemBrowserSource {
public:
    explicit CAppSystemBrowserSource(CKavelin300App& app) : m_app(app) {}

    bool IsProjectLoaded() override;
    std::string DriveName() override;
    std::string MotorName() override;
    std::string MotorSecondText() override;
    int IoGroupCount(int group) override;
    bool HasSignal(int kind, int index) override;
    bool LacksFeature(int feature) override;
    int FirmwareNetworkKind() override;
    int NetworkFirstValue() override;
    bool ConfigurationOneEnabled() override;
    bool GainSetOneEnabled() override;
    int SourceInSlot(int slot) override;
    bool SequencesEnabled() override;
    bool MotionEngineSupported() override;
    long ServerValue(long code) override;
    // The name of the index at the head of sequence n of the index area;
    // empty when there is none or it has no name.
    std::string IndexName(int number) override;
    // The display name of sequence n of the program's area; empty when the
    // cache has no such sequence.
    std::string SequenceName(int number) override;
    // The number of an index move; -1 for a jog or none.
    int IndexNumberOf(qvx_drive::Move* move) override;

private:
    CKavelin300App& m_app;
};
