// Portsift: the serial address registry, a local COM server.

#include "portsift/ExeModule.h"

int main(int argc, char** argv)
{
    CExeModule module;
    return module.Run(argc, argv);
}
