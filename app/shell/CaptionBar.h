#pragma once
// The main frame's caption bar: one line of text across the top of the
// document area (start-up's hint, later the connected drive's summary).

#include "platform/ui/CaptionBarEx.h"

class CCaptionBar : public CCaptionBarEx {
 public:
  static constexpr UINT kId = 32880;
};
