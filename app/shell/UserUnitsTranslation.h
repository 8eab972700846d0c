#pragma once
// STAND-IN until the user-units translation is built: the application's one
// translation object, whose Initialize does nothing yet. The real class
// converts every value that crosses the user-interface boundary.

class CUserUnitsTranslation {
 public:
  // Prepares the translation once the server exists (start-up). Not built:
  // does nothing.
  void Initialize() { ++m_initializeCalls; }
  int InitializeCalls() const { return m_initializeCalls; }

 private:
  int m_initializeCalls = 0;
};
