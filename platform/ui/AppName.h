#pragma once
// The program's name: the caption of its message boxes and the application
// part of its profile key. Set once at start-up (private labelling may change it).

#include <string>

const std::string& AfxGetAppName();
void AfxSetAppName(const std::string& name);
