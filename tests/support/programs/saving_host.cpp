// A host whose add-in saves the settings and the first profile over and over, until it is killed.

#include <string>

#include "tests/support/stand_in_excel.h"
#include "tests/support/web_client.h"

using namespace quorvanta::test;

int main() {
  const WebClient web;
  const StandInExcel excel;

  RunOnThreads(2, [&](int thread) {
    const char* const address = thread == 0 ? "server[0].node[0].user" : "system.autoupdatedaymask";
    for (int value = 1;; ++value) web.SetConfig(address, std::to_string(value));
  });
}
