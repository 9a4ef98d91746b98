// The report of a copy that would have crashed the process. Any thread may call.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string_view>

#include "foundation/system/win32.h"

namespace quorvanta {

// Writes "CrashPre_<process id>.txt" in the current directory, over any earlier one: the arguments,
// then the calling thread's debug frames, registers and call stack. The crash may still follow, so
// the file is given two seconds to reach the disk.
void RSCrash_WritePreReport(std::string_view message, const void* destination,
                            int64_t destination_length, const void* source,
                            int64_t source_length) noexcept;

// The registers, then the call stack.
void RSCrash_WriteRegisters(std::FILE* file, const CONTEXT& context);

// Follows the saved frame pointers. 64-bit code does not always keep them, so the walk trusts no
// address, and ends at the first frame that is not plausible.
void RSCrash_WriteCallStack(std::FILE* file, const CONTEXT& context);

}  // namespace quorvanta
