/*
 * Translates between a homing method number and the four parts that describe it, using one
 * constant table for both directions. No two rows share the same four parts, so a number set from
 * the table is also the number read back, as long as no part is changed in between.
 */
#include "app/model/HomingSettings.h"

namespace qvx_drive {

namespace {

// Method: index pulse, home switch edge, limit switch, final direction.
constexpr HomingSettings::Method kMethods[HomingSettings::kMethodCount] = {
    {1, true, 0, 2, 1},   {2, true, 0, 1, 2},   {3, true, 2, 0, 2},   {4, true, 1, 0, 1},   {5, true, 2, 0, 1},
    {6, true, 1, 0, 2},   {7, true, 2, 1, 2},   {8, true, 1, 1, 1},   {9, true, 1, 1, 2},   {10, true, 2, 1, 1},
    {11, true, 2, 2, 1},  {12, true, 1, 2, 2},  {13, true, 1, 2, 1},  {14, true, 2, 2, 2},  {17, false, 0, 2, 1},
    {18, false, 0, 1, 2}, {19, false, 2, 0, 2}, {20, false, 1, 0, 1}, {21, false, 2, 0, 1}, {22, false, 1, 0, 2},
    {23, false, 2, 1, 2}, {24, false, 1, 1, 1}, {25, false, 1, 1, 2}, {26, false, 2, 1, 1}, {27, false, 2, 2, 1},
    {28, false, 1, 2, 2}, {29, false, 1, 2, 1}, {30, false, 2, 2, 2}, {33, true, 0, 0, 2},  {34, true, 0, 0, 1},
    {35, false, 0, 0, 0},
};

}  // namespace

const HomingSettings::Method* HomingSettings::GetMethodTable()
{
    return kMethods;
}

// Number 7, for example, sets index pulse true, home switch edge 2, limit switch 1 and final
// direction 2.
void HomingSettings::SetMethodNumber(int32_t number)
{
    for (const Method& method : kMethods) {
        if (method.number == number) {
            m_usesIndexPulse = method.usesIndexPulse;
            m_homeSwitchEdge = method.homeSwitchEdge;
            m_limitSwitch = method.limitSwitch;
            m_finalDirection = method.finalDirection;
            return;
        }
    }
}

// The number is derived, not stored, so changing a single part can leave no matching row: index
// pulse with 0, 1, 1 gives -1. Newly constructed settings match the last row and give 35.
int32_t HomingSettings::GetMethodNumber() const
{
    for (const Method& method : kMethods) {
        if (method.usesIndexPulse == m_usesIndexPulse && method.homeSwitchEdge == m_homeSwitchEdge &&
            method.limitSwitch == m_limitSwitch && method.finalDirection == m_finalDirection)
            return method.number;
    }
    return -1;
}

}  // namespace qvx_drive
