#include "addin/config/addin_context.h"

#include "foundation/system/immortal.h"
#include "foundation/text/number_text.h"

namespace quorvanta {

UpdateSource BuiltInUpdateSource() {
  return {.host = QUORVANTA_UPDATE_HOST,
          .record = QUORVANTA_UPDATE_RECORD,
          .publisher = QUORVANTA_UPDATE_PUBLISHER};
}

int32_t AddinContext::PageLevel() const { return TruncatedInt(using_report_level); }

AddinContext& TheAddinContext() {
  static Immortal<AddinContext> context;
  return *context;
}

}  // namespace quorvanta
