// The program that compiles the test programs' shared precompiled headers
// (cmake/Quivex.cmake); it has no tests of its own.
