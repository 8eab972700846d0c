#pragma once
// One QApplication for every test of the executable (created before the first
// test, on the offscreen platform that qvx_test(... QT) selects).

#include <gtest/gtest.h>

#include <QApplication>

namespace qvx_test {

class QtAppEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "ui_frame_test";
        static char* argv[] = {name, nullptr};
        if (!QApplication::instance())
            new QApplication(argc, argv);
    }
};

inline ::testing::Environment* const kQtApp = ::testing::AddGlobalTestEnvironment(new QtAppEnvironment);

}  // namespace qvx_test
