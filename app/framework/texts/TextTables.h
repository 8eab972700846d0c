#pragma once

// Builds every text table of the program once, at start, before the
// application object runs; each is destroyed at process exit.
void BuildTextTables();
