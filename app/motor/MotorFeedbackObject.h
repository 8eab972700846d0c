#pragma once

// The motor-mounted position feedback as the motor pages see it: resolution
// per revolution (or per length unit of a linear motor), direction, serial
// encoder settings, index and synchronisation settings. From the resolution
// and the motor's poles it derives the drive's commutation counts and the
// encoder resolution. The class is chosen by the drive's option code
// (MotorObjects.h); it works on the server's cached values like the motor
// objects, and its WriteToDrive also writes the affected blocks.
//
// SetMotor must be called before any other operation. User-interface thread
// only.

#include <string>

class CMotorDataObject;

// log2(x).
double Log2(double x);

class CMotorFeedbackObject {
public:
    CMotorFeedbackObject();
    virtual ~CMotorFeedbackObject();
    CMotorFeedbackObject(const CMotorFeedbackObject&) = delete;
    CMotorFeedbackObject& operator=(const CMotorFeedbackObject&) = delete;

    virtual void WriteToDrive();
    virtual void ReadFromDrive();
    // The unit text of Resolution.
    virtual std::string GetResolutionUnits();
    // Counts per line or sine cycle for commutation.
    virtual int GetCommutationCountsPerLine();
    // Counts per line for the encoder resolution.
    virtual int GetEncoderCountsPerLine();
    // The value of this feedback's resolution field at which the encoder
    // gives `counts` velocity counts a revolution (or a pole-pitch length
    // unit of a linear motor): lines or sine cycles here.
    virtual double ResolutionForVelocityCounts(double counts);
    // The resolution field's value as the motor page's pane holds it (here
    // Resolution).
    virtual double ResolutionFieldValue();

    // Keeps the motor (not owned), reads this object and gives the motor its
    // line count (the whole Resolution).
    void SetMotor(CMotorDataObject* motor);
    CMotorDataObject* GetMotor() const { return Motor; }

    void ReadEncoderDirection();
    // With `writeBlock` also writes Encoder_Direction's block.
    void WriteEncoderDirection(bool writeBlock);
    void ReadSerialEncoderType();
    void WriteSerialEncoderType();
    void ReadPositionInterpolation();
    void WritePositionInterpolation();
    void ReadRotaryCycleCounts();
    void ReadLinearCycleCounts();
    // The counts per electrical cycle (whole and reduced fraction) and the
    // encoder resolution from Resolution and the motor's poles.
    void WriteElectricalCycleCounts();
    void ReadStepsPerRevolution();
    void WriteStepsPerRevolution();
    void ReadSyncCounts();
    void WriteSyncCounts();
    void ReadNumberOfIndices();
    void WriteNumberOfIndices();

    int OptionCode = 0;
    int EncoderDirection0 = 0;
    int EncoderDirection1 = 0;
    int SerialEncoderType = 0;
    int PositionInterpolation = 0;
    double Resolution = 0.0;
    int StepsPerRevolution = 0;
    int LinearLineCount = 1;
    bool SyncCountsSet = false;
    int NumberOfIndices = 1;
    CMotorDataObject* Motor = nullptr;

protected:
    // The motor's kind and dimensions; a missing motor counts as rotary with
    // no poles.
    bool MotorIsLinear() const;
    double MotorPoles() const;
    double MotorPolePitch() const;
    // The part of the motor's pole-pitch unit before its first "/" (all of
    // it without a "/"), and whether the unit text contains `word`.
    std::string PolePitchDistance() const;
    bool PolePitchUnitsContain(const char* word) const;
};
