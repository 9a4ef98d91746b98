// Each of these prints its rows of the table, and throws on a wrong answer.
#pragma once

#include <string>
#include <string_view>

namespace quorvanta::bench {

// Single calls that need no server, on one thread.
void BenchCalls();
void BenchLookups();
void BenchRecalculation();

// The same kinds of call, on many threads at once.
void BenchThreads();

// Work that waits for a server.
void BenchLoad();
void BenchBurst();
void BenchWaiting();

// What the add-in holds after work that the sheet keeps nothing of.
void BenchMemory();

// A peak of memory cannot be reset, so BenchLoad starts this program again for each load, with this
// option, the server's address and the selection.
inline constexpr std::string_view kLoadOnceOption = "--load-once";
void LoadOnce(const std::string& server_url, const std::string& select);

}  // namespace quorvanta::bench
