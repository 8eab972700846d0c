// The module of _QVX_Pellix300.so and QVX_Pellix300.so: its one class and the four exported
// entry points.

#include "platform/com/ComModule.h"
#include "server/session/Pellix.h"

namespace {

qvx::com::ComModule g_module{{&CPellix::Registration(), &qvx::com::CreateComObject<CPellix>}};

}  // namespace

QVX_COM_EXPORT_SERVER(g_module)
