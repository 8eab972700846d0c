/*
 * Builds the base pane on its own dialog template.
 */
#include "app/editors/AISensorConfigPane.h"

#include "app/resources/AnalogInputResources.h"

using namespace kv_resources;

AISensorConfigPane::AISensorConfigPane(CWnd* parent) : AIBaseConfigPane(IDD_AI_SENSOR_PANE, parent) {}
