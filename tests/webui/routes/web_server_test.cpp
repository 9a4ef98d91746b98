/*
 * Checks through the server's public functions that the outcome of its first start, a port or a
 * failure, is what later calls get.
 */
#include "webui/routes/web_server.h"

#include <gmock/gmock.h>

#include "addin/config/addin_context.h"
#include "tests/support/web_client.h"

namespace quorvanta::test {
namespace {

TEST(WebServer, StartsOnceOnAPortThatTheSystemChooses) {
  const int port = WebServer_EnsureStarted();
  ASSERT_GT(port, 0);
  EXPECT_EQ(WebServer_EnsureStarted(), port);
  const WebClient web(static_cast<uint16_t>(port));
  ASSERT_TRUE(web.SignIn(WebServer_OpeningAddress(L"quorvantaexcellog.htm").value()));
  EXPECT_EQ(web.Get("/excelerrors.json").status, 200);
}

TEST(WebServer, AFailedStartIsFinal) {
  // One above 65535, the highest port there is.
  TheAddinContext().web_server_port = 65536;
  EXPECT_EQ(WebServer_EnsureStarted(), kWebServerFailed);
  // A port that could work no longer helps: the earlier failure stands.
  TheAddinContext().web_server_port = 0;
  EXPECT_EQ(WebServer_EnsureStarted(), kWebServerFailed);
}

}  // namespace
}  // namespace quorvanta::test
