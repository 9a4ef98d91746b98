// Stands in for the shim library of the query exchange, once a test has copied it to that name.

namespace {

int initialisations = 0;

}  // namespace

extern "C" __declspec(dllexport) void Xolint_Init(int) { ++initialisations; }
extern "C" __declspec(dllexport) int Initialisations() { return initialisations; }
