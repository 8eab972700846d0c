#pragma once

#include "platform/ui/UiDefs.h"

// String table entries of the error notification sink's messages.
inline constexpr UINT IDS_ERRONEOUS_PROJECT_PARAMETERS = 61459;
inline constexpr UINT IDS_WRITTEN_DATA_MISMATCH = 61450;
inline constexpr UINT IDS_MESSAGE_WRONG_SIZE = 61451;
inline constexpr UINT IDS_RECEIVED_CRC_ERROR = 61452;
inline constexpr UINT IDS_PARAMETER_DATA_CRC_FAILED = 273;
inline constexpr UINT IDS_NOT_A_PROJECT_FILE = 61446;

// Adds the entries above to the program's string table (again is harmless).
void RegisterErrorSinkStrings();
