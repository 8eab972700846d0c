#pragma once
// What the user-units tests share: the real drive models, transfer manager
// and adapter over the fake server, editing services that hand them out, and
// model set-ups of the feedback and the working units.

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "AdapterServices.h"
#include "FakePellix.h"
#include "ModelFixture.h"
#include "VirtualDriveClock.h"
#include "app/connection/COMDriveAdapter.h"
#include "app/framework/editing/EditingServices.h"
#include "app/framework/userunits/UserUnitsTranslation.h"
#include "app/model/CreateDevice.h"
#include "app/model/DriveModelRegistry.h"
#include "app/model/Encoder.h"
#include "app/model/SourceSlotInfo.h"
#include "app/model/UnitConversionTable.h"
#include "app/model/WorkingUnitSettings.h"
#include "app/model/transfer/TransferManagerRegistry.h"
#include "app/model/transfer/TransferRegistration.h"
#include "app/units/UnitDefinitions.h"
#include "app/units/UnitRegistry.h"
#include "platform/com/ComObject.h"

namespace userunits_test {

// Registry ids of the units the tests choose.
enum UnitId : int {
    kRad = 1,
    kMetre = 2,
    kSecond = 4,
    kCelsius = 9,
    kFahrenheit = 10,
    kKelvin = 8,
    kCount = 12,
    kRev = 13,
    kMillimetre = 14,
    kInch = 17,
    kMinute = 19,
    kCountPerSecond = 22,
    kRadPerSecond = 23,
    kRps = 24,
    kRpm = 25,
    kNewtonMetre = 29,
    kOunceInch = 32,
    kMetrePerSecond = 34,
    kInchPerSecond = 38,
    kNewton = 48,
};

inline const Unit* U(int id)
{
    return UnitRegistry::Instance().GetUnit(id);
}

// The application as the translation and the editor see it.
using UnitsServices = test_services::AdapterServices;

// The real models and manager over the fake server, and the translation on
// them.
class UnitsRig {
public:
    void Start()
    {
        DefineUnits();
        qvx_drive::RegisterTransferFactories();
        if (FAILED(qvx::com::CreateComObject<FakePellix>(&pellix)))
            throw std::runtime_error("no fake server");
        fake = static_cast<FakePellix*>(pellix.p);
        adapter = std::make_unique<kv_drive::COMDriveAdapter>(pellix.p, nullptr, &clock);
        services.pellix = pellix;
        services.adapter = adapter.get();
        translation.SetServices(&services);
    }
    void Stop()
    {
        qvx_drive::IDataRequester* key = adapter.get();
        kv_drive::ReleaseTransferManager(key);
        qvx_drive::ReleaseDriveModels(key);
        services.adapter = nullptr;
        adapter.reset();
        services.pellix.Release();
        fake = nullptr;
        pellix.Release();
    }

    qvx_drive::DriveModel& Model(int index) { return *qvx_drive::GetDriveModel(adapter.get(), index); }
    qvx_drive::WorkingUnitSettings& Units(int index = 0) { return Model(index).GetSoftware().GetWorkingUnits(); }
    qvx_drive::UnitConversionTable& Table(int index = 0) { return *Units(index).GetConversionTable(); }

    // The motor feedback: an encoder of 1000 lines (4000 counts) per unit,
    // serving the shared position and velocity feedback slots.
    void AddMotorEncoder(qvx_drive::DriveModel& model, int unit)
    {
        qvx_drive::test::GiveEverySignal(model.GetControlBoard().GetBoard());
        std::unique_ptr<qvx_drive::Device> device =
            qvx_drive::CreateDevice(qvx_drive::kDeviceMotorFeedback, qvx_drive::kFeedbackEncoder, 0, model);
        auto* encoder = dynamic_cast<qvx_drive::Encoder*>(device.get());
        encoder->SetUnit(unit);
        encoder->SetResolution(1000);
        model.GetPowerStage().GetDevices().AddDevice(std::move(device), 2);
        auto& settings = model.GetControl().GetDriveConfiguration();
        settings.SetSource(qvx_drive::kSlotPositionFeedback,
                           qvx_drive::ControlSource(qvx_drive::kSourceMotorFeedback, 0));
        settings.SetSource(qvx_drive::kSlotVelocityFeedback,
                           qvx_drive::ControlSource(qvx_drive::kSourceMotorFeedback, 0));
    }

    // A table of the kind on the model's feedback calibrations, with the
    // feedback and load units given by registry id.
    void MakeTable(qvx_drive::DriveModel& model, int kind, int feedbackPosition, int feedbackVelocity, int loadPosition,
                   int loadVelocity)
    {
        qvx_drive::WorkingUnitSettings& units = model.GetSoftware().GetWorkingUnits();
        units.ResetConversionTable(kind);
        qvx_drive::UnitConversionTable& table = *units.GetConversionTable();
        table.SetCalibration(0, model.FindSourceCalibration(qvx_drive::kSlotPositionFeedback, 2));
        table.SetCalibration(1, model.FindSourceCalibration(qvx_drive::kSlotVelocityFeedback, 2));
        table.SetUnit(1, 0, U(feedbackPosition));
        table.SetUnit(1, 1, U(feedbackVelocity));
        table.SetUnit(0, 0, U(loadPosition));
        table.SetUnit(0, 1, U(loadVelocity));
    }

    // The drive-values model of the worked example: a rotary load in "rev"
    // and "rpm" on an encoder of 4000 counts per "rev".
    void RevAndRpm()
    {
        AddMotorEncoder(Model(0), kRev);
        MakeTable(Model(0), 0, kRev, kRpm, kRev, kRpm);
    }

    // What the fake server answers for the torque constant and the
    // motor-page velocity word.
    void AnswerScaling(double torqueConstant, int motorPageWord)
    {
        FakePellix::Answer constant;
        constant.real = torqueConstant;
        fake->SetAnswer("GetParameterValueFloat", CUserUnitsTranslation::kTorqueConstantCode, constant);
        FakePellix::Answer word;
        word.value = motorPageWord;
        fake->SetAnswer("GetParameterValueInt", CUserUnitsTranslation::kMotorPageVelocityCode, word);
    }

    CComPtr<IPellix> pellix;
    FakePellix* fake = nullptr;
    VirtualDriveClock clock;
    std::unique_ptr<kv_drive::COMDriveAdapter> adapter;
    UnitsServices services;
    CUserUnitsTranslation translation;
};

class UserUnitsFixture : public ::testing::Test, public UnitsRig {
protected:
    void SetUp() override { Start(); }
    void TearDown() override { Stop(); }
};

}  // namespace userunits_test
