#pragma once

#include <string>

namespace quorvanta {

// The value of an environment variable, empty when it is not set.
std::wstring EnvironmentVariable(const wchar_t* name);

}  // namespace quorvanta
