#include "app/shell/MotorDataPageDoc.h"

IMPLEMENT_DYNCREATE(CMotorDataPageDoc)

CMotorDataPageDoc::CMotorDataPageDoc() { m_saveAndStore = 1; }
