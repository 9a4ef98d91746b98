#pragma once

namespace quorvanta {

// Whether a container of pointers deletes what they point to.
enum class Ownership { Borrowed, Owned };

}  // namespace quorvanta
