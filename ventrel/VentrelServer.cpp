// The module of QVX_Ventrel300.so: its one class and the four exported entry points. The
// library carries no version block or string table (a shared library has none): its identity
// is the registration of the class and its type library.

#include "platform/com/ComModule.h"
#include "ventrel/Ventrel.h"

namespace {

qvx::com::ComModule g_module{{&Ventrel::Registration(), &qvx::com::CreateComObject<Ventrel>}};

}  // namespace

QVX_COM_EXPORT_SERVER(g_module)
