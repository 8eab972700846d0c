#pragma once
// A slider whose arrow and page keys are exchanged, so that Up and Page Up
// move a vertical slider toward its top: Up raises the position, and a
// vertical slider of this kind is drawn with its maximum at the top.

#include "platform/ui/SliderCtrl.h"

class CQVXNumSlider : public CSliderCtrl {
public:
    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    // A vertical slider shows its maximum at the top, where the exchanged
    // Up and Page Up keys take the handle.
    void OnAttached() override;
};
