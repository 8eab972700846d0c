// CPellix's methods on projects, their versions and signatures. The class,
// its events and its dispatch table are in Pellix.cpp.

#include "server/session/Pellix.h"

#include "platform/com/ComPtr.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/MethodBoundary.h"
#include "platform/com/SafeArray.h"
#include "platform/com/TextConversion.h"
#include "server/link/InterfaceSelector.h"
#include "server/link/RegistryLinkSettings.h"
#include "server/session/DriveSession.h"
#include "server/session/PdoConfigurationAccess.h"
#include "server/session/PellixMethod.h"
#include "server/session/PellixText.h"
#include "server/store/DriveParameterStore.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <exception>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <utility>

using namespace pellix_method;

// ---------------------------------------------------------------------------
// Projects, versions and signatures
// ---------------------------------------------------------------------------

HRESULT CPellix::OpenProject(BSTR ProjectName, LONG* Status)
{
    // The lambda writes through Status with no null check of its own, so it depends on Status
    // being handed to Guarded as the first argument. SaveProject has no out-parameter and uses the
    // form without a pointer.
    return Boundary::Guarded(Status, [&]() -> HRESULT {
        const std::optional<std::string> project = PathIn(ProjectName);
        // Status is set to 0 before the refusal, so a caller that looks at it despite the failed
        // HRESULT finds a defined value. The session is not called with a name that could not be
        // converted.
        if (!project) {
            *Status = 0;
            return RefuseText(u"ProjectName");
        }
        *Status = m_session->OpenProject(*project);
        return S_OK;
    });
}

HRESULT CPellix::SaveProject(BSTR ProjectName, LONG CheckForUpdate)
{
    return Boundary::Guarded([&]() -> HRESULT {
        const std::optional<std::string> project = PathIn(ProjectName);
        if (!project)
            return RefuseText(u"ProjectName");
        // Whatever the session makes of the save is not returned here: S_OK means that the name
        // was converted and the call came back, not that a file was written. File errors have
        // their own callback, SessionFileErrorCallback.
        m_session->SaveProject(*project, CheckForUpdate);
        return S_OK;
    });
}

HRESULT CPellix::WriteProjectToDrive(LONG* Result)
{
    // The lambda's value becomes Result, while the HRESULT stands for the call itself. A caller
    // has to look at both, here and in the other methods built on Boundary::Get.
    return Boundary::Get(Result, [&] { return m_session->WriteProjectToDrive(); });
}

HRESULT CPellix::ReadProjectFromDrive(LONG* Result)
{
    return Boundary::Get(Result, [&] { return m_session->ReadProjectFromDrive(); });
}

HRESULT CPellix::CompareCurrentProjectAndDriveProjectSignature(LONG* CompareResult)
{
    return Boundary::Get(CompareResult, [&] { return m_session->CompareCurrentProjectAndDriveProjectSignature(); });
}

HRESULT CPellix::CompareTheProjectVersionAndTheDriveVersion(LONG* CompareResult)
{
    return Boundary::Get(CompareResult, [&] { return m_session->CompareTheProjectVersionAndTheDriveVersion(); });
}

HRESULT CPellix::IsProjectVersionEarlierThan(ProjectVersions ProjectVersion, CHAR* Result)
{
    // ProjectVersion goes to the session unchecked, so a number outside the enumeration reaches it
    // as it is.
    return Boundary::Get(Result, [&] { return m_session->IsProjectVersionEarlierThan(ProjectVersion); });
}

HRESULT CPellix::ConvertProjectVersionTo(ProjectVersions ProjectVersion, CHAR* Result)
{
    return Boundary::Get(Result, [&] { return m_session->ConvertProjectVersionTo(ProjectVersion); });
}

HRESULT CPellix::IsDriveProjectVersionEarlierThan(ProjectVersions ProjectVersion, CHAR* Result)
{
    return Boundary::Get(Result, [&] { return m_session->IsDriveProjectVersionEarlierThan(ProjectVersion); });
}
