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
// option and the server's address.
inline constexpr std::string_view kLoadOnceOption = "--load-once";
void LoadOnce(const std::string& server_url);

}  // namespace quorvanta::bench
