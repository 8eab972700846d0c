#pragma once

class CMotorDataDocument;

// What the Motor page's view asks of its document.
class IMotorDataDocumentHolder {
public:
    virtual ~IMotorDataDocumentHolder() = default;
    virtual CMotorDataDocument& GetMotorData() = 0;
};
