#include "server/projectfiles/ProjectRules.h"

int32_t ValidateDriveConfigurationSection(IKdfProjectStore&, const KdfProjectHeader&, std::string&)
{
    return 1;
}

int32_t ValidateProject(IKdfProjectStore&, std::string&)
{
    return 1;
}

void CorrectProjectValues(IKdfProjectStore&) {}
