#pragma once
// The registry program: its switches, registration, and the serving run with the idle
// shut-down watch.

#include "platform/com/ComModule.h"
#include "portsift/ShutdownWatch.h"

#include <condition_variable>
#include <mutex>
#include <string>

class CExeModule {
public:
    CExeModule();

    // The whole program: registration, unregistration or serving, by the command line.
    int Run(int argc, char** argv);

    // (Un)registers the class for the program at `programPath`; the exit code (below).
    int Register(const std::string& programPath);
    int Unregister();

    // Serves the class until the watch (on `clock`) or Quit ends the run; then revokes the class
    // object and waits `linger` before answering the exit code. Answers 1 when the class cannot
    // be served (another server of this user serves it).
    int Serve(CShutdownWatch::Clock* clock = nullptr, std::chrono::milliseconds linger = std::chrono::seconds(1));
    // Ends a Serve from any thread.
    void Quit();

    qvx::com::ComModule& Module() { return m_module; }

    // A (un)registration's HRESULT as an exit code: its low eight bits, and never 0 for a
    // failure.
    static int ExitCodeOf(HRESULT hr);

    // The program's log: "Portsift.log" in the user's state folder, where the servers' logs
    // are; an activated server's standard error goes nowhere. Each line says when and what
    // (a runtime folder passed over, a class that cannot be served), and goes to standard
    // error too.
    static constexpr const char* kLogName = "Portsift.log";
    static void Log(const std::string& line);

private:
    qvx::com::ComModule m_module;
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_quit = false;
};
