#pragma once
// The application's user-units translation lives with the editing framework,
// so that the windows of every subsystem reach it without the shell.
#include "app/framework/userunits/UserUnitsTranslation.h"
