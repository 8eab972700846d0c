#pragma once

namespace qvx_drive {

// Registers the factory of every transfer class the program has built with
// the manager's factory table (SetTransferFactory). Called once at start-up,
// before the first manager is asked for a transfer; calling it again
// registers the same factories again.
void RegisterTransferFactories();

}  // namespace qvx_drive
