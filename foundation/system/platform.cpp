#include "foundation/system/platform.h"

#include "foundation/system/environment.h"
#include "foundation/text/code_page.h"
#include "foundation/text/number_text.h"

namespace quorvanta {

int RSPlatform::GetCpuCount() {
  return LeadingInt(WideToAnsi(EnvironmentVariable(L"NUMBER_OF_PROCESSORS")));
}

}  // namespace quorvanta
