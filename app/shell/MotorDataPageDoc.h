#pragma once
// The motor data view's document: a program document that also stores the
// drive's parameters when it saves, and that holds the motor and feedback
// objects the Motor page edits (CMotorDataDocument, app/motor).

#include "app/motor/MotorDataDocument.h"
#include "app/motor/MotorDataDocumentHolder.h"
#include "app/shell/Kavelin300Doc.h"

class CMotorDataPageDoc : public CKavelin300Doc, public IMotorDataDocumentHolder {
    DECLARE_DYNCREATE(CMotorDataPageDoc)

public:
    // Makes the motor object of the drive's Motor_Type and the feedback object
    // of its option code; a failure leaves them absent (reported unless no
    // server exists).
    CMotorDataPageDoc();

    CMotorDataDocument& GetMotorData() override { return m_motorData; }
    virtual bool Load() { return m_motorData.Load(); }
    virtual bool Apply() { return m_motorData.Apply(); }

private:
    CMotorDataDocument m_motorData;
};
