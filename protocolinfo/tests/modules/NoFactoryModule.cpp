// A library that has no driver factory.
extern "C" __attribute__((visibility("default"))) int NotADriver() { return 1; }
