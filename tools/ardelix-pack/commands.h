// The pack tool's commands. Each takes the words after its name and returns the process exit code:
// 0 success, 1 a damaged or unreadable input or a failed write, 2 a usage error, and for "diff" 3
// when the pack and the folder differ (so scripts can tell a difference from a failure).
#pragma once

#include <string>
#include <vector>

using Arguments = std::vector<std::string>;

int RunCreate(const Arguments& args);
int RunList(const Arguments& args);
int RunExtract(const Arguments& args);
int RunVerify(const Arguments& args);
int RunDiff(const Arguments& args);

constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;
constexpr int kExitDifferent = 3;
