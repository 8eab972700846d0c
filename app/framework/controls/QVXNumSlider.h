#pragma once
// A slider whose arrow and page keys are exchanged, so that Up and Page Up
// move a vertical slider toward its top.

#include "platform/ui/SliderCtrl.h"

class CQVXNumSlider : public CSliderCtrl {
public:
    BOOL PreTranslateMessage(MSG* pMsg) override;
};
