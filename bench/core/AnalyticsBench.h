#pragma once
// The analytics part of bench-core: what an event costs the game thread with and without consent,
// beside building and writing out the same JSON by hand, and what writing a full queue file costs
// the sender's thread beside a bare write and flush of the same bytes.
void BenchAnalytics();
