#pragma once

#include "app/units/Unit.h"

#include <string>

namespace qvx_drive {

class IParamTransfer;

// The unit codes of the drive's stored unit block and the label texts, shared
// by the working-units and user-units transfers. Each unit word carries two
// unit sets: the high byte set 0 (user units), the low byte set 1 (load units).

// A distance code's unit: linear codes 1 m, 2 cm, 3 mm, 5 ft, 6 in, 7 mil,
// 8 counts; rotary codes 1 counts, 2 rev, 3 rad. Any other code reads as m
// (linear) or rev (rotary). Never null once the units are defined.
const Unit* DistanceUnitOfCode(int code, bool linear);
// Time codes 1 min, 2 s; any other code reads as s.
const Unit* TimeUnitOfCode(int code);
// Force codes 1 N, 2 lb, 3 oz; any other code reads as N.
const Unit* ForceUnitOfCode(int code);
// Temperature codes 1 Fahrenheit, 2 Celsius, 3 Kelvin; any other code reads
// as Celsius.
const Unit* TemperatureUnitOfCode(int code);

// The code of a distance unit in the set's table; a unit the table does not
// hold (or none) writes as 1 (linear) or 2 (rotary).
int DistanceCodeOf(const Unit* unit, bool linear);
// A velocity unit as (distance, time): rev/min in a rotary set gives (2, 1);
// otherwise time 2 and the distance d whose d/s is the unit.
void VelocityCodesOf(const Unit* unit, bool linear, int* distance, int* time);
// An acceleration unit as (distance, time, time): rev/min/s in a rotary set
// gives (2, 1, 2); otherwise times 2 and 2 and the distance d whose d/s/s is
// the unit.
void AccelerationCodesOf(const Unit* unit, bool linear, int* distance, int* time1, int* time2);
// A torque (or force) unit as (force, distance) by its registry id: lb-ft and
// lb give (2, 5), oz-in and oz (3, 6), any other unit (1, 1).
void TorqueCodesOf(const Unit* unit, int* force, int* distance);
// Kelvin 3, Fahrenheit 1, any other unit 2.
int TemperatureCodeOf(const Unit* unit);

// Two labels as one 32-character text: each padded with spaces and cut at 16.
std::string JoinUnitLabels(const std::string& first, const std::string& second);
// Characters 0-15 as the first label and, when the text is longer than 16
// characters, up to 16 from position 16 as the second (else empty), each
// trimmed of white space at both ends.
void SplitUnitLabels(const std::string& text, std::string* first, std::string* second);

// The byte of a unit word: set 0 the high byte, set 1 the low byte.
int UnitByte(int word, int set);
// Reads the unit word, replaces the set's byte and sets the word back. When
// the word cannot be read nothing is set (the other set's byte is unknown);
// false then, or when the set fails.
bool SetUnitByte(IParamTransfer& params, int code, int set, int value);

}  // namespace qvx_drive
