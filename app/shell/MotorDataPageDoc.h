#pragma once
// The motor data view's document: a program document that also stores the
// drive's parameters when it saves.

#include "app/shell/Kavelin300Doc.h"

class CMotorDataPageDoc : public CKavelin300Doc {
  DECLARE_DYNCREATE(CMotorDataPageDoc)

 public:
  CMotorDataPageDoc();
};
