#pragma once
// The behaviours of a rig's simulated drive, named one by one: a test that
// wants less than the whole drive says which it keeps.

#include "tools/drivesim/SimulatedDrive.h"

namespace sessionrig {

// No behaviour of the drive but the ones named, as members of
// DriveBehaviours: Only(&drivesim::DriveBehaviours::pvt).
template <class... Members>
drivesim::DriveBehaviours Only(Members... on)
{
    drivesim::DriveBehaviours behaviours = drivesim::DriveBehaviours::None();
    ((behaviours.*on = true), ...);
    return behaviours;
}

}  // namespace sessionrig
