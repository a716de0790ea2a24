// A library that is not vantrel's GUI module (it lacks the module's entry), for the
// test that the program refuses it when it lies under the module's name.
extern "C" int ForeignModuleAnswer() { return 42; }
