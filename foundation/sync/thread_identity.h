// Tells the calling thread from every other living thread, without a call.
#pragma once

namespace quorvanta {

// The address of the thread's own block, which Windows keeps at gs:0x30.
inline const void* ThisThreadsIdentity() {
  const void* block;
  asm("mov %%gs:0x30, %0" : "=r"(block));
  return block;
}

}  // namespace quorvanta
