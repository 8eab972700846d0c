/*
 * Builds the single registry on first use and returns it thereafter.
 */
#include "platform/ui/FrameResources.h"

CFrameResources& CFrameResources::Instance()
{
    static CFrameResources resources;
    return resources;
}
