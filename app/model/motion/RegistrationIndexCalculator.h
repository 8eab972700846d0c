#pragma once

#include "app/model/motion/IndexCalculator.h"

namespace kv_ii {

// The profiles of a registration index: the search up to its distance and,
// when the simulated capture (the capture distance kept in the index's
// display value) falls inside the window, the move on by the offset from
// the capture's state. The capture and the window's ends are marked.
class RegistrationIndexCalculator : public IndexCalculator {
public:
    static constexpr int kCaptureStyle = 16;
    static constexpr int kWindowStyle = 17;

    using IndexCalculator::IndexCalculator;

    bool Accepts(const qvx_drive::Move* move) const override;
    int GetConditionFormId() const override { return 136; }
    // A valid index, a capture distance the search reaches and, with the
    // window enabled, one inside the window.
    bool Prepare() override;
    bool Calculate() override;
    int GetProfileCount() const override { return m_postCapture.IsEmpty() ? 1 : 2; }
    const qvx_path::KnotList* GetProfile(int index) const override;
    std::string GetProfileName(int index) const override;
    int GetMarkerSetCount() const override { return 2; }
    const MarkerSet* GetMarkerSet(int index) const override;
    std::string GetMarkerSetName(int index) const override;
    int GetMarkerSetStyle(int index) const override;

private:
    qvx_path::KnotList m_seeking;
    qvx_path::KnotList m_postCapture;
    MarkerSet m_captures;
    MarkerSet m_window;
};

}  // namespace kv_ii
