#pragma once
// The world map as a player first sees it, booted from the shipped content and rendered offscreen
// by the software rasteriser at one screen size.
#include <cstdint>

struct WorldMapFigures {
    float median = 0, p99 = 0; // ms per frame: the draw list, its submission and the rasteriser's work
    float cpuMedian = 0; // ms of processor time over all threads of a drawn frame, simulation included
    uint32_t drawCalls = 0;
};

// False (after saying why on standard error) when the game did not boot or the map never opened.
bool RunWorldMapScene(int width, int height, WorldMapFigures& out);
