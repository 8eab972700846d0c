# Read by ctest after the shell's test lists: the simulator program's test
# over UDP answers on the drive's own port, as the run command's link test
# does, so the two never run at once.
set_tests_properties("SimulatorProgramEndToEndTest.OverUdpTheDialogPreselectsTheSimulatorAndTheDriveCommandsReachIt"
                     PROPERTIES RESOURCE_LOCK udp_4168)
