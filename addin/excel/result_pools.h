// The memory of the values that the add-in hands to Excel. Small pools stand in front of the heap,
// so a steady flow of answers allocates nothing. Any thread may call anything here.
#pragma once

#include <memory>

#include "addin/excel/xloper.h"

namespace quorvanta {

class JsonWriter;

// Releases a block with its text or its registered array. This is what xlAutoFree12 does. A block
// that did not come from XlOper_Alloc gives up its text and is otherwise left alone.
void XlOper_Free(XLOPER12* block) noexcept;

struct ResultBlockDeleter {
  void operator()(XLOPER12* block) const { XlOper_Free(block); }
};
using ResultBlock = std::unique_ptr<XLOPER12, ResultBlockDeleter>;

// A zeroed block.
ResultBlock XlOper_Alloc();

// Every text buffer holds at least so many bytes, so any of them serves a short text. A longer text
// gets a buffer of its own size, which the pools do not keep once it is given back.
inline constexpr size_t kPooledTextBytes = 512;

// Room for a counted text. It is released with the block or array element that points to it. The
// pools tell a buffer's size by the length of the text in it, so it must be sized by that text.
wchar_t* XlOper_AllocStringBuffer(size_t bytes);

// The counted text of length 0 that every empty text points to. It is never released.
wchar_t* SharedEmptyString();

// Takes over the elements of an array result, until the block that points to them is released.
XLOPER12* XlOper_RegisterArray(std::unique_ptr<XLOPER12[]> elements);

// Adds the pools' counters to the open object.
void XlMemory_WriteJson(JsonWriter& json);

}  // namespace quorvanta
