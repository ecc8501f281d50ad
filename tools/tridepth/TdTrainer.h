#pragma once

// Trains the depth unit's perceptron on synthetic scenes whose depth is known, and writes the model
// tables as C++ source. Everything is seeded, so the same seed gives the same source byte for byte.

#include "tridepth.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tdtrain {

constexpr uint32_t kDefaultSeed = 20110218;

// One rendered scene: an I420 frame and the distance of every pixel, 0 (at the camera) to 1 (sky).
struct Scene
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> y, u, v;
    std::vector<float> depth;

    TriDImage image();
    // The mean depth of each 9 x 9 block, the scale of the depth unit's maps.
    std::vector<float> blockDepth() const;
};

// Sky gradients over a perspective-textured ground, and objects standing on it whose texture scale,
// haze and contrast follow their distance.
Scene renderScene(uint32_t seed, int width, int height);

struct Model
{
    std::array<int64_t, 2553> weights {};
    std::array<int64_t, 56> min {}, max {}, mean {};
    std::array<int64_t, 56 * 56> eigenvectors {};
};

struct Report
{
    int trainingScenes = 0;
    int heldOutScenes = 0;
    int64_t samples = 0;
    double modelError = 0; // mean absolute error of the held-out depth maps, 0..255 map units
    double flatError = 0; // the same for the best flat map (the training mean)
};

Model train(uint32_t seed, Report &report);
std::string tableSource(const Model &model, const Report &report, uint32_t seed);
// train + tableSource.
std::string generateTables(uint32_t seed, Report *report = nullptr);

} // namespace tdtrain
