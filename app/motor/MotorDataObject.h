#pragma once

// The program's working copy of the motor connected to the drive: its
// identity, ratings and the display units of the motor pages, over the
// server's cached parameter values. One class per motor type, all sharing
// the field record declared here. Reads and writes go to the server's cache
// only; ApplyToDrive asks the server to write the motor's blocks.
//
// Every operation takes the server anew for each call (ServerCalls.h); a
// missing server or a failed call raises _com_error, which ends the
// operation where it stands and is the caller's to handle. User-interface
// thread only.

#include <string>

inline constexpr const char* kNoMotorTypeSelected = "No Motor Type Selected";
// The temperature unit texts; the degree sign is the Windows-1252 byte 0xB0.
inline constexpr const char* kDegreesFahrenheit = "\xB0"
                                                  "F";
inline constexpr const char* kDegreesCelsius = "\xB0"
                                               "C";

// The type name of a Motor_Type value (codeParameter 0x30010) or of a
// Motor_Commutation_Type value (codeParameter 0x2D0004).
std::string GetMotorTypeName(int typeCode, int codeParameter);
// A power between watts (units 0 or display) and horsepower (units 1).
float ConvertMotorPower(bool toDisplay, float value, int powerUnits);

class CMotorDataObject {
public:
    // Reads the identity (manufacturer, model, type) from the server.
    CMotorDataObject();
    virtual ~CMotorDataObject();
    CMotorDataObject(const CMotorDataObject&) = delete;
    CMotorDataObject& operator=(const CMotorDataObject&) = delete;

    virtual bool IsLinear();
    // Fills every field the class uses from the server's cached values.
    virtual void ReadFromDrive();
    // True when the rated speed is acceptable; the base accepts every speed.
    virtual bool CheckRatedSpeed(double speed, double& minimum, double& maximum);
    // Stores every field the class uses into the server's cached values.
    virtual void WriteToDrive();

    bool IsACInduction() const;
    bool IsBrushless() const;
    std::string GetTypeName() const { return TypeName; }
    void SetTypeName(const std::string& typeName) { TypeName = typeName; }
    // The Motor_Type value of a type name.
    int GetMotorTypeCode(const std::string& typeName);
    // Motor_Commutation_Type as the server holds it.
    int GetCommutationType();

    // Velocity unit texts and Motor_Page_Velocity_Distance_And_Time codes, in
    // the rotary or the linear column by IsLinear.
    std::string GetVelocityUnitsText(int code);
    int GetVelocityUnitsCode(const std::string& text);

    void ReadIdentity();
    void WriteIdentity();
    // The apply step of the motor page: identity, fields and the motor's blocks.
    void ApplyToDrive(int optionCode);

    void ReadPolePitchUnits();
    void WritePolePitchUnits();
    void ReadPoles();
    void WritePoles();
    void ReadRatedLineFrequency();
    void WriteRatedLineFrequency();
    void ReadBackEmfUnits();
    void WriteBackEmfUnits();
    void ReadBackEmfConstant();
    void WriteBackEmfConstant();
    void ReadVelocityUnits();
    void WriteVelocityUnits();
    void ReadMaximumSpeed();
    void WriteMaximumSpeed();
    void ReadPeakCurrent();
    void WritePeakCurrent();
    void ReadContinuousCurrent();
    void WriteContinuousCurrent();
    void ReadTemperatureUnits();
    void WriteTemperatureUnits();
    void ReadMaximumTemperature();
    void WriteMaximumTemperature();

    // The record, in declaration order.
    std::string Manufacturer;
    std::string Model;
    int CommutationMode = 0;
    int InductionModel = 0;
    int OptionCode = 0;
    std::string TypeName;
    int MotorTypeCode = 0;
    int RatedBusVoltage = 0;
    int RatedLineFrequency = 0;
    int PowerUnits = 0;
    float TorqueConstant = 0.0f;
    float BackEmfConstant = 0.0f;
    float MaximumSpeed = 0.0f;
    float ContinuousCurrent = 0.0f;
    float RatedLineCurrent = 0.0f;
    float PeakCurrent = 0.0f;
    float MaximumTemperature = 0.0f;
    float Inductance = 0.0f;
    float Resistance = 0.0f;
    float Power = 0.0f;
    float PowerFactor = 0.0f;
    float Efficiency = 0.0f;
    float R1 = 0.0f;
    float R2 = 0.0f;
    float X1 = 0.0f;
    float X2 = 0.0f;
    float Xm = 0.0f;
    float StatorResistance = 0.0f;
    float StatorInductance = 0.0f;
    double RatedSpeed = 0.0;
    double NoLoadMagnetizationCurrent = 0.0;
    double Poles = 0.0;
    double PolePitch = 0.0;
    std::string TemperatureUnits;
    std::string PolePitchUnits;
    std::string VelocityUnits;
    std::string BackEmfUnits;
    std::string TorqueUnits;
    // Lines (or sine cycles) per revolution of the motor's feedback, set by
    // the feedback object when it is given this motor; 0 until then.
    int EncoderLineCount = 0;
};
