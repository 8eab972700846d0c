#pragma once
// The interfaces live with the motion views that implement them.
#include "app/motion/MotionViewSelection.h"
