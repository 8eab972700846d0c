#pragma once

#include <memory>
#include <string>

#include "app/framework/editing/QVXDataEditor.h"
#include "app/motion/DynMoveEditor.h"

class FixedPointFormat;

namespace qvx_drive {
class Jog;
class JoggingSettings;
class Move;
}  // namespace qvx_drive

namespace kv_ii {

class JogEditor : public DynMoveEditor {
public:
    explicit JogEditor(qvx_drive::Jog* move, IMoveEditorContext* context = nullptr);

    bool IsFieldEnabled(int field) override;
    bool GetDouble(int field, double& value) override;
    bool SetDouble(int field, double value) override;
    const FixedPointFormat* GetFieldFormat(int field) override;
    void SetMove(qvx_drive::Move* move) override;

    // The jog's speed count, speeds and ramps from the drive's jogging
    // record, and its plot time from the user storage area (loaded first).
    void LoadSettings(const qvx_drive::JoggingSettings& settings);
    // The speeds and ramps into the record (not the speed count); the plot
    // time into the storage-area image when it differs from the one there.
    void StoreSettings(qvx_drive::JoggingSettings& settings);
    // The plot time kept in the storage-area image; 0 without one.
    double ReadJogPlotTime();

protected:
    double DynamicScale(int field) override;

private:
    qvx_drive::Jog* m_jog = nullptr;
};

}  // namespace kv_ii
