/*
 * Lets the motion configuration views reach the application through an interface, so that they
 * need not know its class.
 */
#pragma once
// The motion configuration views' services from the application object.

#include "app/motion/MotionViewServices.h"

class CKavelin300App;

class CAppMotionViewServices : public IMotionViewServices {
public:
    explicit CAppMotionViewServices(CKavelin300App& app) : app_(app) {}

    kv_drive::MotionProgramSource* GetMotionProgramSource() override;
    bool StoreMotionProgram() override;
    bool StoreStorageArea() override;
    int GetRequestedIndex() override;
    int GetAreaWords(int area, int withSequence) override;

private:
    // Held by reference and not owned: the application must outlive this object.
    CKavelin300App& app_;
};
