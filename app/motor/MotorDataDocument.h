#pragma once

// What the Motor page's document holds and does: the motor data object and
// the motor feedback object the panes edit, their creation from the type
// name and the option code, and the apply that commits both to the drive and
// re-reads the drive model. The shell's document (CMotorDataPageDoc) owns
// one; the view reaches it through IMotorDataDocumentHolder.
//
// Server failures raise _com_error and are not caught here: an apply stops
// at the failing step with the earlier steps done.

#include <memory>
#include <string>

#include "app/motor/MotorDataObject.h"
#include "app/motor/MotorFeedbackObject.h"

namespace qvx_drive {
class DriveModel;
class TransferManager;
}  // namespace qvx_drive

class CMotorDataDocument {
public:
    CMotorDataDocument();
    ~CMotorDataDocument();
    CMotorDataDocument(const CMotorDataDocument&) = delete;
    CMotorDataDocument& operator=(const CMotorDataDocument&) = delete;

    // The motor of the drive's Motor_Type, the feedback of its option code,
    // then Load.
    void Open();
    // Makes sure the motor, feedback and current-loop transfers exist and
    // gives the feedback object its motor.
    bool Load();
    // Commits both objects to the drive and re-reads the drive model.
    bool Apply();
    // Replaces the motor object by one for the name (empty: Motor_Type's).
    void SetMotorType(const std::string& typeName);
    // 0 when the motor already has that type name; otherwise replaces it,
    // gives the new one the name, re-links the feedback and answers 2.
    int ChangeMotorType(const std::string& typeName);
    std::unique_ptr<CMotorDataObject> CreateMotorObject(const std::string& typeName);
    // Replaces the feedback object by one for the drive's option code.
    void CreateFeedbackObject();

    CMotorDataObject* GetMotorObject() const { return m_motor.get(); }
    CMotorFeedbackObject* GetFeedbackObject() const { return m_feedback.get(); }

    // The edited model's velocity limits and over-speed limit follow the
    // motor's maximum speed.
    void CheckVelocityLimits();
    // An induction motor cannot detect its phase at power-up.
    void CheckPhaseDetect();

private:
    std::unique_ptr<CMotorDataObject> m_motor;
    std::unique_ptr<CMotorFeedbackObject> m_feedback;
};
