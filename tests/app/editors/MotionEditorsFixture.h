#pragma once
// What the motion editors' tests share: the editors' rig (EditorsFixture.h)
// with the fake holding the values set, the motor feedback they convert
// with, and the writes the fake recorded.

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "EditorsFixture.h"
#include "app/model/Feedback.h"

namespace editors_test {

class MotionEditorsTest : public EditorsRig {
protected:
    void SetUp() override
    {
        Start();
        HoldSetValues();
    }
    // Makes the transfers (each reads the fake's zeros once) so that a case
    // can set the models up before the editor opens.
    void Ensure(std::initializer_list<int> classes)
    {
        for (int cls : classes)
            Manager().EnsureTransfer(cls);
    }
    // The fake's parameter image: a value set is what the drive answers for
    // it afterwards (a transfer reads back what it wrote).
    void HoldSetValues()
    {
        for (const char* kind : {"Int", "Double", "Float", "LongLong"}) {
            const std::string get = std::string("GetParameterValue") + kind;
            fake->OnCall(std::string("SetParameterValue") + kind, [this, get](const FakePellix::Call& call) {
                const std::size_t open = call.text.find('(');
                const std::size_t comma = call.text.find(',');
                if (open == std::string::npos || comma == std::string::npos)
                    return;
                const long long code = std::stoll(call.text.substr(open + 1));
                const double value = std::stod(call.text.substr(comma + 1));
                FakePellix::Answer answer;
                answer.value = static_cast<int64_t>(value);
                answer.real = value;
                fake->SetAnswer(get, code, answer);
            });
        }
    }
    // The motor feedback of the model: an encoder of `lines` lines (four
    // counts a line) per rev serving the shared position and velocity
    // feedback.
    void MotorEncoderInRev(qvx_drive::DriveModel& model, double lines = 1000)
    {
        qvx_drive::test::GiveEverySignal(model.GetControlBoard().GetBoard());
        std::unique_ptr<qvx_drive::Device> device =
            qvx_drive::CreateDevice(qvx_drive::kDeviceMotorFeedback, qvx_drive::kFeedbackEncoder, 0, model);
        auto* encoder = dynamic_cast<qvx_drive::Feedback*>(device.get());
        encoder->SetUnit(userunits_test::kRev);
        encoder->SetResolution(lines);
        model.GetPowerStage().SetMotorFeedback(encoder);
        auto& settings = model.GetControl().GetDriveConfiguration();
        settings.SetSource(qvx_drive::kSlotPositionFeedback,
                           qvx_drive::ControlSource(qvx_drive::kSourceMotorFeedback, 0));
        settings.SetSource(qvx_drive::kSlotVelocityFeedback,
                           qvx_drive::ControlSource(qvx_drive::kSourceMotorFeedback, 0));
    }
    // The parameters written to the drive (codes), in order.
    std::vector<int> WrittenCodes() const
    {
        std::vector<int> codes;
        for (const FakePellix::Call& call : fake->Calls()) {
            if (call.method == "WriteParameterToDrive" || call.method == "WriteParameterVerifiedToDrive")
                codes.push_back(std::stoi(call.text.substr(call.text.find('(') + 1)));
        }
        return codes;
    }
    bool Wrote(int code) const
    {
        for (int written : WrittenCodes())
            if (written == code)
                return true;
        return false;
    }
    // The drive block's whole-block code or any of its parameters was
    // written.
    bool WroteBlock(int block) const
    {
        for (int written : WrittenCodes())
            if (((static_cast<unsigned>(written) >> 16) & 0xFF) == static_cast<unsigned>(block))
                return true;
        return false;
    }
    // Failing writes of one parameter (the fake answers result 0).
    void RefuseWrite(int code)
    {
        FakePellix::Answer refused;
        refused.result = 0;
        fake->SetAnswer("WriteParameterToDrive", code, refused);
    }
};

}  // namespace editors_test
