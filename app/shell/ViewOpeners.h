#pragma once
// Which view a System Browser node or menu command opens: a fixed document
// template, or one chosen from the drive model (network kind, motor dynamics
// kind, feature 11 of the control board firmware). 0 stands for "no view".

#include <span>

#include "platform/ui/UiDefs.h"

namespace view_openers {

enum class Choice {
    Fixed,          // templateId
    RpdoByNetwork,  // 641 CAN, 644 EtherCAT
    TpdoByNetwork,  // 642 CAN, 645 EtherCAT
    PdoEventsByNetwork,
    CurrentLoopByDynamics,
    TemperatureByFeature11,
    Index,     // templateId, the index number is command - first
    Sequence,  // templateId, the sequence number is command - first
    Scope,
    AutoComm,
};

struct ViewOpener {
    UINT first = 0;
    UINT last = 0;
    Choice choice = Choice::Fixed;
    UINT templateId = 0;
};

std::span<const ViewOpener> ViewOpeners();
const ViewOpener* FindViewOpener(UINT command);

// The transfer class a choice reads (0: none).
int TransferOfChoice(Choice choice);

UINT RpdoTemplate(int networkKind);
UINT TpdoTemplate(int networkKind);
UINT PdoEventsTemplate(int networkKind);
UINT CurrentLoopTemplate(int dynamicsKind);
UINT TemperatureTemplate(bool lacksFeature11);

}  // namespace view_openers
