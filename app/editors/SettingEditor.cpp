#include "app/editors/SettingEditor.h"
