#pragma once
// What the motion tests share: a move-editor context with chosen scale
// quantities, and one QApplication for the window tests.

#include <QApplication>
#include <gtest/gtest.h>

#include "app/model/motion/MotionCache.h"
#include "app/model/motion/StorageAreaImage.h"
#include "app/motion/MoveEditorContext.h"

namespace motion_test {

// Chosen p, c, r and w; the cache and storage image the editors reach.
class FakeContext : public kv_ii::IMoveEditorContext {
public:
    double p = 1.0;
    double c = 1.0;
    double r = 4000.0;
    double w = 1.0;
    int ensured = 0;
    int loads = 0;
    qvx_drive::MotionCache cache;
    qvx_sam::StorageAreaImage image;

    double GetPositionFactor() override { return p; }
    double GetSourceScale() override { return c; }
    double GetUpdateRate() override { return r; }
    double GetVelocityFactor() override { return w; }
    void EnsureUpdateRate() override { ++ensured; }
    qvx_drive::MotionCache* GetMotionCache() override { return &cache; }
    qvx_sam::StorageAreaImage* GetStorageAreaImage() override { return &image; }
    bool LoadStorageArea() override
    {
        ++loads;
        return true;
    }
};

class QtAppEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "motion_test";
        static char* argv[] = {name, nullptr};
        if (!QApplication::instance()) {
            new QApplication(argc, argv);
        }
    }
};

inline ::testing::Environment* const kQtApp = ::testing::AddGlobalTestEnvironment(new QtAppEnvironment);

}  // namespace motion_test
