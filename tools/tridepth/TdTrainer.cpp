#include "TdTrainer.h"

#include "TdDepth.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <sstream>

namespace tdtrain {

namespace {

constexpr int kSceneWidth = 360;
constexpr int kSceneHeight = 270;
constexpr int kTrainingScenes = 60;
constexpr int kHeldOutScenes = 20;
constexpr int64_t kGain = 16; // the hidden layers carry 16 x the prediction, for precision

struct Rgb
{
    double r, g, b;
};

Rgb mix(const Rgb &a, const Rgb &b, double t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Rgb scale(const Rgb &a, double k)
{
    return {a.r * k, a.g * k, a.b * k};
}

// Smooth value noise over a 256 x 256 lattice, wrapped.
class Noise
{
public:
    explicit Noise(std::mt19937 &rng)
    {
        for (auto &v : lattice_)
            v = float(rng() % 1024) / 1023.0f;
    }
    double at(double x, double y) const
    {
        const double fx = std::floor(x), fy = std::floor(y);
        const int ix = int(int64_t(fx) & 255), iy = int(int64_t(fy) & 255);
        double tx = x - fx, ty = y - fy;
        tx = tx * tx * (3 - 2 * tx);
        ty = ty * ty * (3 - 2 * ty);
        auto l = [this](int a, int b) { return double(lattice_[size_t(((b & 255) << 8) | (a & 255))]); };
        const double top = l(ix, iy) + (l(ix + 1, iy) - l(ix, iy)) * tx;
        const double bottom = l(ix, iy + 1) + (l(ix + 1, iy + 1) - l(ix, iy + 1)) * tx;
        return top + (bottom - top) * ty;
    }
    double fbm(double x, double y, int octaves) const
    {
        double sum = 0, amplitude = 0.5, total = 0;
        for (int o = 0; o < octaves; ++o) {
            sum += amplitude * at(x, y);
            total += amplitude;
            x = x * 2.03 + 17.1;
            y = y * 2.03 + 3.7;
            amplitude *= 0.5;
        }
        return sum / total;
    }

private:
    std::array<float, 256 * 256> lattice_ {};
};

double uniform(std::mt19937 &rng, double lo, double hi)
{
    return lo + (hi - lo) * double(rng() % 1000000) / 999999.0;
}

Rgb randomColour(std::mt19937 &rng, double lo, double hi)
{
    return {uniform(rng, lo, hi), uniform(rng, lo, hi), uniform(rng, lo, hi)};
}

double depthOfDistance(double z)
{
    return std::min(0.99, z / (z + 8.0));
}

struct Object
{
    double z, cx, top, bottom, halfWidth;
    bool ellipse;
    Rgb colour, second;
    double textureScale;
};

uint8_t clip(double v)
{
    return uint8_t(std::clamp(std::lround(v), 0L, 255L));
}

// One training sample: the raw features of a sample point and the prediction that gives the true depth.
struct Row
{
    std::array<int64_t, 56> features;
    double target;
};

void collect(const tridepth::DepthSample &sample, void *context)
{
    auto *c = static_cast<std::pair<std::vector<tridepth::DepthSample> *, int> *>(context);
    c->first->push_back(sample);
}

std::vector<tridepth::DepthSample> samplesOf(Scene &scene)
{
    std::vector<tridepth::DepthSample> samples;
    samples.reserve(size_t(scene.width / 9) * size_t(scene.height / 9) + 64);
    std::pair<std::vector<tridepth::DepthSample> *, int> context {&samples, 0};
    TriDImage img = scene.image();
    tridepth::depthSamples(nullptr, &img, collect, &context);
    return samples;
}

// The prediction whose depth is d: the inverse of (5242880 / p) x 8 - 40960 = d x 262144.
double predictionFor(double d)
{
    return std::clamp(41943040.0 / (d * 262144.0 + 40960.0), 1.0, 1024.0);
}

// Solves a x = b (n x n, row-major) by Gaussian elimination with partial pivoting.
std::vector<double> solve(std::vector<double> a, std::vector<double> b, int n)
{
    for (int c = 0; c < n; ++c) {
        int pivot = c;
        for (int r = c + 1; r < n; ++r)
            if (std::fabs(a[size_t(r * n + c)]) > std::fabs(a[size_t(pivot * n + c)]))
                pivot = r;
        if (pivot != c) {
            for (int k = 0; k < n; ++k)
                std::swap(a[size_t(c * n + k)], a[size_t(pivot * n + k)]);
            std::swap(b[size_t(c)], b[size_t(pivot)]);
        }
        const double d = a[size_t(c * n + c)];
        if (std::fabs(d) < 1e-300)
            continue;
        for (int r = c + 1; r < n; ++r) {
            const double f = a[size_t(r * n + c)] / d;
            if (f == 0)
                continue;
            for (int k = c; k < n; ++k)
                a[size_t(r * n + k)] -= f * a[size_t(c * n + k)];
            b[size_t(r)] -= f * b[size_t(c)];
        }
    }
    std::vector<double> x(size_t(n), 0.0);
    for (int r = n - 1; r >= 0; --r) {
        double s = b[size_t(r)];
        for (int k = r + 1; k < n; ++k)
            s -= a[size_t(r * n + k)] * x[size_t(k)];
        const double d = a[size_t(r * n + r)];
        x[size_t(r)] = std::fabs(d) < 1e-300 ? 0 : s / d;
    }
    return x;
}

// Eigenvectors of a symmetric matrix by cyclic Jacobi rotations, as rows sorted by eigenvalue.
std::vector<double> eigenvectors(std::vector<double> a, int n)
{
    std::vector<double> v(size_t(n * n), 0.0);
    for (int i = 0; i < n; ++i)
        v[size_t(i * n + i)] = 1;
    for (int sweep = 0; sweep < 60; ++sweep) {
        double off = 0;
        for (int p = 0; p < n; ++p)
            for (int q = p + 1; q < n; ++q)
                off += a[size_t(p * n + q)] * a[size_t(p * n + q)];
        if (off < 1e-18)
            break;
        for (int p = 0; p < n; ++p)
            for (int q = p + 1; q < n; ++q) {
                const double apq = a[size_t(p * n + q)];
                if (std::fabs(apq) < 1e-300)
                    continue;
                const double theta = (a[size_t(q * n + q)] - a[size_t(p * n + p)]) / (2 * apq);
                const double t = (theta >= 0 ? 1 : -1) / (std::fabs(theta) + std::sqrt(theta * theta + 1));
                const double c = 1 / std::sqrt(t * t + 1), s = t * c;
                for (int k = 0; k < n; ++k) {
                    const double akp = a[size_t(k * n + p)], akq = a[size_t(k * n + q)];
                    a[size_t(k * n + p)] = c * akp - s * akq;
                    a[size_t(k * n + q)] = s * akp + c * akq;
                }
                for (int k = 0; k < n; ++k) {
                    const double apk = a[size_t(p * n + k)], aqk = a[size_t(q * n + k)];
                    a[size_t(p * n + k)] = c * apk - s * aqk;
                    a[size_t(q * n + k)] = s * apk + c * aqk;
                }
                for (int k = 0; k < n; ++k) {
                    const double vkp = v[size_t(k * n + p)], vkq = v[size_t(k * n + q)];
                    v[size_t(k * n + p)] = c * vkp - s * vkq;
                    v[size_t(k * n + q)] = s * vkp + c * vkq;
                }
            }
    }
    std::vector<int> order(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        order[size_t(i)] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](int x, int y) { return a[size_t(x * n + x)] > a[size_t(y * n + y)]; });
    std::vector<double> rows(size_t(n * n));
    for (int r = 0; r < n; ++r) {
        const int col = order[size_t(r)];
        int largest = 0;
        for (int k = 1; k < n; ++k)
            if (std::fabs(v[size_t(k * n + col)]) > std::fabs(v[size_t(largest * n + col)]))
                largest = k;
        const double sign = v[size_t(largest * n + col)] < 0 ? -1 : 1;
        for (int k = 0; k < n; ++k)
            rows[size_t(r * n + k)] = sign * v[size_t(k * n + col)];
    }
    return rows;
}

// sum over the rows of (x - mean)(x - mean)^T, upper triangle computed and mirrored.
void accumulateGram(const std::vector<std::array<int64_t, 56>> &rows, const double *mean, double *out)
{
    constexpr int n = 56;
    double centred[n];
    for (const auto &x : rows) {
        for (int i = 0; i < n; ++i)
            centred[i] = double(x[size_t(i)]) - mean[i];
        for (int i = 0; i < n; ++i) {
            const double ci = centred[i];
            double *o = out + i * n;
            for (int j = i; j < n; ++j)
                o[j] += ci * centred[j];
        }
    }
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < i; ++j)
            out[i * n + j] = out[j * n + i];
}

int64_t fixedPrediction(const Model &m, const AnnMlp &mlp, const int64_t *raw)
{
    int64_t scaled[56];
    tridepth::scaleFeatures(raw, m.min.data(), m.max.data(), scaled);
    int64_t p = 0;
    ANN_MLP_Predict(&mlp, scaled, &p);
    return p;
}

} // namespace

TriDImage Scene::image()
{
    TriDImage img {};
    img.lWidth = width;
    img.lHeight = height;
    img.lPixelArrayFormat = TRID_FMT_I420_DEPTH_INPUT;
    img.pixelArray.planar.pPlane[0] = y.data();
    img.pixelArray.planar.pPlane[1] = u.data();
    img.pixelArray.planar.pPlane[2] = v.data();
    img.pixelArray.planar.lStride[0] = width;
    img.pixelArray.planar.lStride[1] = width / 2;
    img.pixelArray.planar.lStride[2] = width / 2;
    return img;
}

std::vector<float> Scene::blockDepth() const
{
    const int w9 = width / 9, h9 = height / 9;
    std::vector<float> out(size_t(w9 * h9));
    for (int by = 0; by < h9; ++by)
        for (int bx = 0; bx < w9; ++bx) {
            double sum = 0;
            for (int j = 0; j < 9; ++j)
                for (int i = 0; i < 9; ++i)
                    sum += depth[size_t((9 * by + j) * width + 9 * bx + i)];
            out[size_t(by * w9 + bx)] = float(sum / 81.0);
        }
    return out;
}

Scene renderScene(uint32_t seed, int width, int height)
{
    std::mt19937 rng(seed);
    Noise noise(rng);
    Scene s;
    s.width = width;
    s.height = height;
    const double horizon = height * uniform(rng, 0.22, 0.5);
    const double focal = height * uniform(rng, 0.8, 1.2);
    const double camera = uniform(rng, 1.2, 2.5);
    const double hazeDistance = uniform(rng, 30, 120);
    const Rgb skyTop = {uniform(rng, 40, 120), uniform(rng, 100, 170), uniform(rng, 180, 250)};
    const Rgb skyLow = {uniform(rng, 170, 235), uniform(rng, 190, 240), uniform(rng, 215, 255)};
    const Rgb groundA = randomColour(rng, 30, 140);
    const Rgb groundB = randomColour(rng, 60, 200);
    const double groundScale = uniform(rng, 0.5, 3.0);

    std::vector<Rgb> rgb(size_t(width * height));
    s.depth.assign(size_t(width * height), 0.99f);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const size_t i = size_t(y * width + x);
            if (y <= horizon + 0.5) {
                const double t = std::clamp(y / std::max(1.0, horizon), 0.0, 1.0);
                const double cloud = 0.9 + 0.2 * noise.fbm(x / 60.0, y / 25.0, 3);
                rgb[i] = scale(mix(skyTop, skyLow, t), cloud);
                continue;
            }
            const double z = camera * focal / (y - horizon);
            const double wx = (x - width / 2.0) * z / focal;
            const double tex = noise.fbm(wx * groundScale, z * groundScale, 4);
            const double haze = 1 - std::exp(-z / hazeDistance);
            rgb[i] = mix(mix(groundA, groundB, tex), skyLow, haze);
            s.depth[i] = float(depthOfDistance(z));
        }

    std::vector<Object> objects(size_t(2 + rng() % 5));
    for (auto &o : objects) {
        const double base = horizon + height * uniform(rng, 0.06, 0.75);
        o.z = camera * focal / (base - horizon);
        const double tall = uniform(rng, 0.5, 3.5), wide = uniform(rng, 0.4, 3.0);
        o.bottom = base;
        o.top = base - tall * focal / o.z;
        o.halfWidth = wide * focal / o.z / 2;
        o.cx = uniform(rng, 0, width);
        o.ellipse = rng() % 2;
        o.colour = randomColour(rng, 20, 230);
        o.second = randomColour(rng, 20, 230);
        o.textureScale = uniform(rng, 1.0, 5.0);
    }
    std::stable_sort(objects.begin(), objects.end(), [](const Object &a, const Object &b) { return a.z > b.z; });
    for (const Object &o : objects) {
        const double haze = 1 - std::exp(-o.z / hazeDistance);
        const double contrast = 1 - haze; // far objects lose their texture with the haze
        const int y0 = std::max(0, int(o.top)), y1 = std::min(height - 1, int(o.bottom));
        const int x0 = std::max(0, int(o.cx - o.halfWidth)), x1 = std::min(width - 1, int(o.cx + o.halfWidth));
        const double cy = (o.top + o.bottom) / 2, ry = std::max(1.0, (o.bottom - o.top) / 2);
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                if (o.ellipse) {
                    const double dx = (x - o.cx) / std::max(1.0, o.halfWidth), dy = (y - cy) / ry;
                    if (dx * dx + dy * dy > 1)
                        continue;
                }
                const double wx = (x - o.cx) * o.z / focal, wy = (y - o.top) * o.z / focal;
                const double tex = noise.fbm(wx * o.textureScale + 50, wy * o.textureScale + 80, 3);
                const Rgb surface = mix(o.colour, o.second, 0.5 + (tex - 0.5) * contrast * 1.6);
                const size_t i = size_t(y * width + x);
                rgb[i] = mix(surface, skyLow, haze);
                s.depth[i] = float(depthOfDistance(o.z));
            }
    }

    s.y.resize(size_t(width * height));
    s.u.resize(size_t(width / 2 * (height / 2)));
    s.v.resize(s.u.size());
    std::vector<int> r(rgb.size()), g(rgb.size()), b(rgb.size());
    for (size_t i = 0; i < rgb.size(); ++i) {
        r[i] = clip(rgb[i].r);
        g[i] = clip(rgb[i].g);
        b[i] = clip(rgb[i].b);
        s.y[i] = uint8_t(((66 * r[i] + 129 * g[i] + 25 * b[i] + 128) >> 8) + 16);
    }
    for (int y = 0; y < height / 2; ++y)
        for (int x = 0; x < width / 2; ++x) {
            int rr = 0, gg = 0, bb = 0;
            for (int j = 0; j < 2; ++j)
                for (int i = 0; i < 2; ++i) {
                    const size_t k = size_t((2 * y + j) * width + 2 * x + i);
                    rr += r[k];
                    gg += g[k];
                    bb += b[k];
                }
            rr /= 4;
            gg /= 4;
            bb /= 4;
            s.u[size_t(y * (width / 2) + x)] = uint8_t(((-38 * rr - 74 * gg + 112 * bb + 128) >> 8) + 128);
            s.v[size_t(y * (width / 2) + x)] = uint8_t(((112 * rr - 94 * gg - 18 * bb + 128) >> 8) + 128);
        }
    return s;
}

Model train(uint32_t seed, Report &report)
{
    constexpr int n = 56;
    std::vector<Row> rows;
    std::vector<double> truthMaps;
    rows.reserve(size_t(kTrainingScenes) * size_t(kSceneWidth / 9) * size_t(kSceneHeight / 9) * 11 / 10);
    for (int k = 0; k < kTrainingScenes; ++k) {
        Scene scene = renderScene(seed + uint32_t(k) * 7919u, kSceneWidth, kSceneHeight);
        const std::vector<float> blocks = scene.blockDepth();
        const int w9 = scene.width / 9, h9 = scene.height / 9;
        for (const auto &sample : samplesOf(scene)) {
            const int bx = std::min(w9 - 1, int((int64_t(sample.nx) * w9 + 1023) >> 10));
            const int by = std::min(h9 - 1, int((int64_t(sample.ny) * h9 + 1023) >> 10));
            Row row;
            std::copy(sample.features, sample.features + n, row.features.begin());
            row.target = predictionFor(blocks[size_t(by * w9 + bx)]);
            rows.push_back(row);
        }
        for (float d : blocks)
            truthMaps.push_back(std::min(255.0, std::floor(d * 256.0)));
    }
    report.trainingScenes = kTrainingScenes;
    report.samples = int64_t(rows.size());

    Model m;
    for (int i = 0; i < n; ++i) {
        m.min[size_t(i)] = INT64_MAX;
        m.max[size_t(i)] = INT64_MIN;
    }
    for (const Row &row : rows)
        for (int i = 0; i < n; ++i) {
            m.min[size_t(i)] = std::min(m.min[size_t(i)], row.features[size_t(i)]);
            m.max[size_t(i)] = std::max(m.max[size_t(i)], row.features[size_t(i)]);
        }
    // Scaled features, their statistics and principal components.
    std::vector<std::array<int64_t, 56>> scaled(rows.size());
    std::vector<double> mean(n, 0.0), var(n, 0.0), cov(size_t(n * n), 0.0);
    for (size_t r = 0; r < rows.size(); ++r) {
        tridepth::scaleFeatures(rows[r].features.data(), m.min.data(), m.max.data(), scaled[r].data());
        for (int i = 0; i < n; ++i)
            mean[size_t(i)] += double(scaled[r][size_t(i)]);
    }
    for (auto &v : mean)
        v /= double(rows.size());
    accumulateGram(scaled, mean.data(), cov.data());
    for (auto &v : cov)
        v /= double(rows.size());
    for (int i = 0; i < n; ++i) {
        var[size_t(i)] = cov[size_t(i * n + i)];
        m.mean[size_t(i)] = std::llround(mean[size_t(i)]);
    }
    const std::vector<double> pcs = eigenvectors(cov, n);
    for (size_t i = 0; i < pcs.size(); ++i)
        m.eigenvectors[i] = std::llround(pcs[i] * 1024.0);

    // Input scaling: about 256 times the standard score.
    int64_t *w = m.weights.data();
    for (int i = 0; i < n; ++i) {
        const double sd = std::sqrt(var[size_t(i)]);
        const int64_t factor = sd > 1e-6 ? std::llround(256.0 * 1024.0 / sd) : 0;
        const int64_t offset = sd > 1e-6 ? std::llround(-mean[size_t(i)] * 256.0 / sd) : 0;
        w[2 * i] = std::min<int64_t>(factor, 1 << 24);
        w[2 * i + 1] = offset;
    }
    std::vector<std::array<int64_t, 56>> inputs(rows.size());
    for (size_t r = 0; r < rows.size(); ++r)
        for (int i = 0; i < n; ++i)
            inputs[r][size_t(i)] = ((scaled[r][size_t(i)] * w[2 * i]) >> 10) + w[2 * i + 1];

    // Ridge regression of the prediction on the scaled inputs.
    std::vector<double> xm(n, 0.0);
    double ym = 0;
    for (size_t r = 0; r < rows.size(); ++r) {
        for (int i = 0; i < n; ++i)
            xm[size_t(i)] += double(inputs[r][size_t(i)]);
        ym += rows[r].target;
    }
    for (auto &v : xm)
        v /= double(rows.size());
    ym /= double(rows.size());
    std::vector<double> a(size_t(n * n), 0.0), b(size_t(n), 0.0);
    accumulateGram(inputs, xm.data(), a.data());
    for (size_t r = 0; r < rows.size(); ++r)
        for (int i = 0; i < n; ++i)
            b[size_t(i)] += (double(inputs[r][size_t(i)]) - xm[size_t(i)]) * (rows[r].target - ym);
    double trace = 0;
    for (int i = 0; i < n; ++i)
        trace += a[size_t(i * n + i)];
    for (int i = 0; i < n; ++i)
        a[size_t(i * n + i)] += 1e-3 * trace / n + 1e-9;
    const std::vector<double> beta = solve(a, b, n);

    // The affine network holds the regression exactly: layer 1 sums pairs of weighted inputs, layer 2
    // passes its values on, layer 3 adds them up with the intercept, and the output scale takes the
    // gain back out.
    int64_t *layer1 = w + 2 * n;
    for (int i = 0; i < n; ++i)
        layer1[i * 28 + i / 2] = std::llround(double(kGain) * beta[size_t(i)] * 1024.0);
    int64_t *layer2 = layer1 + 57 * 28;
    for (int j = 0; j < 28; ++j)
        layer2[j * 28 + j] = 1024;
    int64_t *layer3 = layer2 + 29 * 28;
    for (int j = 0; j < 28; ++j)
        layer3[j] = 1024;
    int64_t *outputScale = layer3 + 29;
    outputScale[0] = 1024 / kGain;
    outputScale[1] = 0;
    outputScale[2] = kGain * 1024; // the inverse scale, kept with the model
    outputScale[3] = 0;
    // The intercept, fitted on what the fixed-point network actually computes.
    layer3[28] = 0;
    AnnMlp mlp {{56, 28, 28, 1}, 4, 0, m.weights.data(), 56, 104857600, nullptr};
    mlp.nonZero = tridepth::annNonZeroWeights(nullptr, &mlp);
    double residual = 0;
    for (const Row &row : rows) {
        const int64_t p = fixedPrediction(m, mlp, row.features.data());
        residual += row.target * double(kGain) - double(p * kGain);
    }
    layer3[28] = std::llround(residual / double(rows.size()));

    // Held-out scenes through the whole depth unit, against the best flat map.
    double flat = 0;
    for (double t : truthMaps)
        flat += t;
    flat /= double(truthMaps.size());
    A3DUnit *unit = nullptr;
    A3D_Init(nullptr, &unit);
    A3D_CamberEnable(unit, 0);
    // The unit reads this model's weights (the intercept is not in the lists of non-zero weights).
    const int64_t *ownWeights = unit->mlp->weights;
    int32_t *ownNonZero = unit->mlp->nonZero;
    unit->mlp->weights = m.weights.data();
    unit->mlp->nonZero = mlp.nonZero;
    std::copy(m.min.begin(), m.min.end(), unit->featureMin->data);
    std::copy(m.max.begin(), m.max.end(), unit->featureMax->data);
    double modelError = 0, flatError = 0;
    int64_t cells = 0;
    for (int k = 0; k < kHeldOutScenes; ++k) {
        Scene scene = renderScene(seed + 1000003u + uint32_t(k) * 104729u, kSceneWidth, kSceneHeight);
        const int w9 = scene.width / 9, h9 = scene.height / 9;
        std::vector<uint8_t> map(size_t(w9 * h9));
        TriDImage img = scene.image();
        TriDImage out {};
        out.lWidth = w9;
        out.lHeight = h9;
        out.lPixelArrayFormat = TRID_FMT_DEPTH8;
        out.pixelArray.chunky.lLineBytes = w9;
        out.pixelArray.chunky.pPixel = map.data();
        A3D_GetDepthMap(unit, &img, &out);
        const std::vector<float> truth = scene.blockDepth();
        for (size_t i = 0; i < truth.size(); ++i) {
            const double t = std::min(255.0, std::floor(double(truth[i]) * 256.0));
            modelError += std::fabs(double(map[i]) - t);
            flatError += std::fabs(flat - t);
            ++cells;
        }
    }
    unit->mlp->weights = ownWeights;
    unit->mlp->nonZero = ownNonZero;
    A3D_UnInit(&unit);
    std::free(mlp.nonZero);
    report.heldOutScenes = kHeldOutScenes;
    report.modelError = modelError / double(cells);
    report.flatError = flatError / double(cells);
    return m;
}

std::string tableSource(const Model &m, const Report &report, uint32_t seed)
{
    std::ostringstream s;
    char line[256];
    s << "// Generated by tridepth_trainer (tools/tridepth). Do not edit: run the target tridepth_tables.\n";
    std::snprintf(line, sizeof line, "// Seed %u; %d training scenes (%lld samples), %d held-out scenes.\n", seed,
                  report.trainingScenes, static_cast<long long>(report.samples), report.heldOutScenes);
    s << line;
    std::snprintf(line, sizeof line,
                  "// Held-out mean absolute depth error: %.2f map units; the best flat map: %.2f.\n",
                  report.modelError, report.flatError);
    s << line;
    s << "// clang-format off\n#include \"TdDepthTables.h\"\n\nextern \"C\" {\n\n";
    s << "const int64_t g_nOrgLen = 56;\nconst int64_t g_nLayerSizes_rows = 1;\nconst int64_t g_nLayerSizes_cols = "
         "4;\n";
    s << "const int64_t g_pnLayerSizes_data[4] = {56, 28, 28, 1};\nconst int64_t g_activ_func = 0;\n";
    auto table = [&s](const char *name, const int64_t *values, size_t count, const char *size) {
        s << "\nconst int64_t " << name << "[" << size << "] = {";
        for (size_t i = 0; i < count; ++i) {
            if (i % 12 == 0)
                s << "\n   ";
            s << ' ' << values[i] << (i + 1 < count ? "," : "");
        }
        s << "\n};\n";
    };
    table("g_pfweights", m.weights.data(), m.weights.size(), "TD_WEIGHTS");
    table("g_pfMin", m.min.data(), m.min.size(), "TD_FEATURES");
    table("g_pfMax", m.max.data(), m.max.size(), "TD_FEATURES");
    table("g_pfavg", m.mean.data(), m.mean.size(), "TD_FEATURES");
    table("g_pfeigenvectors", m.eigenvectors.data(), m.eigenvectors.size(), "TD_FEATURES * TD_FEATURES");
    s << "\n} // extern \"C\"\n// clang-format on\n";
    return s.str();
}

std::string generateTables(uint32_t seed, Report *report)
{
    Report r;
    const Model m = train(seed, r);
    if (report)
        *report = r;
    return tableSource(m, r, seed);
}

} // namespace tdtrain
