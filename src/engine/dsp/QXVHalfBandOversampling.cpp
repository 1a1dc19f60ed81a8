/*
 * Builds and runs the cascade of 2x half-band stages. The constructor fetches each stage's tap
 * values (stored designs first, then a cached minimax design), and initProcessing sizes every
 * stage's per-channel lines and output buffer. processSamplesUp must then come before
 * processSamplesDown on each block. The way up runs the stages first to last, each reading the
 * previous stage's output buffer; the way down runs them last to first, writing into the earlier
 * stage's buffer and finally into the caller's block. Both directions sum symmetric tap pairs with
 * addSymmetricPairs and keep the end of each block as history for the next.
 */
#include "QXVHalfBandOversampling.h"
#include "QXVLanes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <utility>

namespace
{
constexpr double HALF_BAND_PI = 3.14159265358979323846;

// Solves a · x = b (dense, n × n, row-major) by Gaussian elimination with partial pivoting.
std::vector<double> solve (std::vector<double> a, std::vector<double> b, int n)
{
    // Column by column, the row with the largest magnitude in the column is swapped up as the
    // pivot, which keeps every multiplier f at most 1 in size.
    for (int col = 0; col < n; ++col)
    {
        int pivot = col;
        for (int row = col + 1; row < n; ++row)
            if (std::abs (a[(size_t) (row * n + col)]) > std::abs (a[(size_t) (pivot * n + col)]))
                pivot = row;
        if (pivot != col)
        {
            for (int k = 0; k < n; ++k)
                std::swap (a[(size_t) (col * n + k)], a[(size_t) (pivot * n + k)]);
            std::swap (b[(size_t) col], b[(size_t) pivot]);
        }
        const auto diagonal = a[(size_t) (col * n + col)];
        // A zero pivot leaves its column as it is; back substitution then sets that unknown to 0
        // instead of dividing by zero.
        if (diagonal == 0.0)
            continue;
        for (int row = col + 1; row < n; ++row)
        {
            const auto f = a[(size_t) (row * n + col)] / diagonal;
            if (f == 0.0)
                continue;
            for (int k = col; k < n; ++k)
                a[(size_t) (row * n + k)] -= f * a[(size_t) (col * n + k)];
            b[(size_t) row] -= f * b[(size_t) col];
        }
    }
    std::vector<double> x ((size_t) n, 0.0);
    // Back substitution on the upper triangular system, from the last unknown up.
    for (int row = n - 1; row >= 0; --row)
    {
        auto sum = b[(size_t) row];
        for (int k = row + 1; k < n; ++k)
            sum -= a[(size_t) (row * n + k)] * x[(size_t) k];
        const auto diagonal = a[(size_t) (row * n + row)];
        x[(size_t) row] = diagonal != 0.0 ? sum / diagonal : 0.0;
    }
    return x;
}

// Lawson's iteratively reweighted least squares, which converges to the minimax solution. A
// half-band response satisfies H(pi - w) = 1 - H(w), so making it small on the stop band makes it
// equally close to 1 on the pass band.
std::vector<double> designMinimax (int order, double transitionWidth)
{
    // For order 18 with width 0.06 there are 19 unknowns, the stop band starts at 2π·0.28 (0.56π),
    // and the grid has max(512, 912) = 912 points.
    const int unknowns = order + 1;
    const double stopEdge = 2.0 * HALF_BAND_PI * (0.25 + 0.5 * transitionWidth);
    const int gridSize = std::max (512, 48 * unknowns);

    std::vector<double> basis ((size_t) (gridSize * unknowns));
    for (int i = 0; i < gridSize; ++i)
    {
        // Grid points are evenly spaced from stopEdge up to and including π.
        const double w = stopEdge + (HALF_BAND_PI - stopEdge) * (double) i / (double) (gridSize - 1);
        for (int m = 0; m < unknowns; ++m)
            basis[(size_t) (i * unknowns + m)] = std::cos ((double) (2 * m + 1) * w);
    }

    // Uniform starting weights that sum to 1 make the first pass a plain least-squares fit.
    std::vector<double> weights ((size_t) gridSize, 1.0 / (double) gridSize);
    std::vector<double> g ((size_t) unknowns, 0.0), best;
    double bestError = 1.0e30;
    for (int iteration = 0; iteration < 400; ++iteration)
    {
        // These are the normal equations of the weighted fit of 0.5 + sum g[m]·basis to 0, that is
        // normal = Bᵀ·W·B and rhs = −0.5·Bᵀ·W·1; only the upper triangle is summed here.
        std::vector<double> normal ((size_t) (unknowns * unknowns), 0.0), rhs ((size_t) unknowns, 0.0);
        for (int i = 0; i < gridSize; ++i)
        {
            const double* row = &basis[(size_t) (i * unknowns)];
            const double w = weights[(size_t) i];
            for (int r = 0; r < unknowns; ++r)
            {
                const double wr = w * row[r];
                rhs[(size_t) r] -= 0.5 * wr;
                for (int c = r; c < unknowns; ++c)
                    normal[(size_t) (r * unknowns + c)] += wr * row[c];
            }
        }
        // Mirrors the upper triangle into the lower one, since solve reads the full matrix.
        for (int r = 0; r < unknowns; ++r)
            for (int c = 0; c < r; ++c)
                normal[(size_t) (r * unknowns + c)] = normal[(size_t) (c * unknowns + r)];
        g = solve (std::move (normal), std::move (rhs), unknowns);

        double maxError = 0.0, sum = 0.0;
        for (int i = 0; i < gridSize; ++i)
        {
            // e is the response H(w) at grid point i, which the fit drives toward 0.
            double e = 0.5;
            for (int m = 0; m < unknowns; ++m)
                e += g[(size_t) m] * basis[(size_t) (i * unknowns + m)];
            e = std::abs (e);
            maxError = std::max (maxError, e);
            // Each weight is multiplied by its point's error, so the worst points weigh more in
            // the next fit; the weights are then scaled back to a sum of 1.
            weights[(size_t) i] *= e;
            sum += weights[(size_t) i];
        }
        // The peak error need not fall on every pass, so the g with the smallest maximum so far is
        // kept rather than the last one.
        if (maxError < bestError)
        {
            bestError = maxError;
            best = g;
        }
        // A sum that is 0 or NaN cannot be normalised, so the loop stops there with the best
        // design so far.
        if (! (sum > 0.0))
            break;
        for (auto& w : weights)
            w /= sum;
    }
    return best;
}

// Where the processor has wider vectors a second copy of the tap loop built for them is chosen at
// load time (without fused multiply-add, so both copies give the same sums).
#define ORBITONE_HALF_BAND_CLONES ORBITONE_TARGET_CLONES ("avx")

typedef QXVLanes::Float8 TapLanes;
using QXVLanes::load;
using QXVLanes::store;

// out[i] += sum of taps[m] · (line[i + m] + line[i − m − 1]) for m = 0..order: the symmetric tap
// pairs of a half-band filter around the centre. Thirty-two (then sixteen) outputs at a time stay
// in registers while the taps go by; every output adds its pairs in tap order.
ORBITONE_HALF_BAND_CLONES
void addSymmetricPairs (float* __restrict out, const float* line, const float* taps, int order, int numSamples) noexcept
{
    int i = 0;
    // Four accumulators hide the latency of each one's additions from tap to tap.
    for (; i + 32 <= numSamples; i += 32)
    {
        // The accumulators start from out's contents, so the function adds to out instead of
        // overwriting it, and callers must clear or preset out first.
        TapLanes acc0, acc1, acc2, acc3;
        load (acc0, out + i);
        load (acc1, out + i + 8);
        load (acc2, out + i + 16);
        load (acc3, out + i + 24);
        for (int m = 0; m <= order; ++m)
        {
            const float g = taps[m];
            // a walks forward from the centre and b backward, so line needs order + 1 readable
            // samples before it and numSamples + order from it on.
            const float* a = line + m + i;
            const float* b = line - m - 1 + i;
            TapLanes a0, a1, a2, a3, b0, b1, b2, b3;
            load (a0, a);
            load (a1, a + 8);
            load (a2, a + 16);
            load (a3, a + 24);
            load (b0, b);
            load (b1, b + 8);
            load (b2, b + 16);
            load (b3, b + 24);
            acc0 += g * (a0 + b0);
            acc1 += g * (a1 + b1);
            acc2 += g * (a2 + b2);
            acc3 += g * (a3 + b3);
        }
        store (out + i, acc0);
        store (out + i + 8, acc1);
        store (out + i + 16, acc2);
        store (out + i + 24, acc3);
    }
    // Sixteen at a time for what the 32-wide loop left over, then one at a time.
    for (; i + 16 <= numSamples; i += 16)
    {
        TapLanes acc0, acc1;
        load (acc0, out + i);
        load (acc1, out + i + 8);
        for (int m = 0; m <= order; ++m)
        {
            const float g = taps[m];
            const float* a = line + m + i;
            const float* b = line - m - 1 + i;
            TapLanes a0, a1, b0, b1;
            load (a0, a);
            load (a1, a + 8);
            load (b0, b);
            load (b1, b + 8);
            acc0 += g * (a0 + b0);
            acc1 += g * (a1 + b1);
        }
        store (out + i, acc0);
        store (out + i + 8, acc1);
    }
    // Scalar tail for the last outputs, fewer than sixteen.
    for (; i < numSamples; ++i)
    {
        auto acc = out[i];
        for (int m = 0; m <= order; ++m)
            acc += taps[m] * (line[i + m] + line[i - m - 1]);
        out[i] = acc;
    }
}

// The up-path filter's history: 2·order + 1 input samples; the down path's even phase the same,
// its odd phase order + 1.
int historyOf (int order) noexcept { return 2 * order + 1; }
} // namespace

QXVHalfBandOversampling::FilterShape QXVHalfBandOversampling::upShape (int stage) noexcept
{
    // The first stage works at the input rate's band edge and needs the steepest filters; the later
    // ones only remove images an octave and more away. The orders keep every stage's latency, and so
    // the total, a whole number of input samples.
    static constexpr std::array<FilterShape, MAX_STAGES> shapes { { { 18, 0.06 }, { 8, 0.12 }, { 7, 0.12 }, { 9, 0.12 } } };
    // A stage past the table's end, or a negative one, takes the nearest entry through the clamp.
    return shapes[(size_t) std::clamp (stage, 0, MAX_STAGES - 1)];
}

QXVHalfBandOversampling::FilterShape QXVHalfBandOversampling::downShape (int stage) noexcept
{
    static constexpr std::array<FilterShape, MAX_STAGES> shapes { { { 12, 0.075 }, { 5, 0.15 }, { 4, 0.15 }, { 6, 0.15 } } };
    return shapes[(size_t) std::clamp (stage, 0, MAX_STAGES - 1)];
}

namespace
{
// The designs of the stages' shapes, made by designMinimax ahead of time: the first instance in a
// process would otherwise spend most of its preparation on them. A test checks them against the
// design.
struct StoredDesign
{
    int order;
    double transitionWidth;
    // The order + 1 values g[m] of the zero-phase response, in the form designMinimax returns
    // them.
    std::vector<double> g;
};

const std::vector<StoredDesign>& storedDesigns()
{
    // Lookup compares transitionWidth by exact equality, so each entry's width must be the same
    // double as the literal in upShape or downShape; the entries cover those eight shapes.
    static const std::vector<StoredDesign> designs {
        { 18, 0.059999999999999998, { 0.63522605916700292, -0.20805705895018059, 0.12051200121692736, -0.081622468136499191, 0.059103432093401687, -0.044178617506606115, 0.03348866381677177, -0.025472204274165702, 0.01930130748774718, -0.014489785064191522, 0.010725926884681911, -0.0077935550330161434, 0.0055318566913760917, -0.0038142037343737827, 0.0025365174600087332, -0.0016110419994492305, 0.00096283021234486242, -0.00052796389254543318, 0.00030521498729609784, } },
        { 8, 0.12, { 0.63076932640965966, -0.19520099165445212, 0.10070348612274443, -0.056978277356179018, 0.032043028575533102, -0.017037862551590222, 0.008197046562371654, -0.0033530200154578975, 0.0010534325375888699, } },
        { 7, 0.12, { 0.63013180308086725, -0.1934002279602898, 0.098047361709556136, -0.053895107729752117, 0.028981723100216062, -0.014371273332905245, 0.0061557589846069141, -0.002098944909954745, } },
        { 9, 0.12, { 0.63129450810582111, -0.19669042847448437, 0.10291932512963492, -0.059585839549488089, 0.034685098110508496, -0.01940732163575427, 0.010089821956586318, -0.004689375223484742, 0.0018304478727653362, -0.00053244252783833863, } },
        { 12, 0.074999999999999997, { 0.63412101889935091, -0.20480920358438026, 0.11531698317899752, -0.074787141839025767, 0.051018954742194193, -0.035287329179118365, 0.024247712863870452, -0.016318246530493102, 0.0106191906601947, -0.0065886373941782331, 0.0038239451025972953, -0.0020128245692530933, 0.0010512779174842322, } },
        { 5, 0.14999999999999999, { 0.62594081941582014, -0.18191412362593581, 0.082126307886549108, -0.037150137654511362, 0.014577442803656953, -0.0042518868287842069, } },
        { 4, 0.14999999999999999, { 0.62414493499530299, -0.1770722645819526, 0.075646400612597947, -0.030733107439353168, 0.0099602997949830609, } },
        { 6, 0.14999999999999999, { 0.62729465254381489, -0.18560012253214886, 0.087164034092444789, -0.042325542765857593, 0.018867155745227869, -0.0070129885292273056, 0.0018474208731616075, } },
    };
    return designs;
}
} // namespace

std::vector<double> QXVHalfBandOversampling::designHalfBand (const FilterShape& shape)
{
    // Linear search; a shape with a stored entry returns a copy at once, without taking the lock.
    for (const auto& stored : storedDesigns())
        if (stored.order == shape.order && stored.transitionWidth == shape.transitionWidth)
            return stored.g;

    // Other shapes are designed once and shared; preparation runs off the audio thread.
    static std::mutex lock;
    // Keyed by order and transition width, each design is held for the rest of the process.
    static std::map<std::pair<int, double>, std::vector<double>> designs;
    const std::lock_guard<std::mutex> guard (lock);
    // operator[] inserts an empty vector for a new key, and an empty vector means the design has
    // not been made yet, so each key is designed once under the lock.
    auto& design = designs[{ shape.order, shape.transitionWidth }];
    if (design.empty())
        design = designMinimax (shape.order, shape.transitionWidth);
    // Returned by value, so callers keep nothing that points into the map.
    return design;
}

std::vector<double> QXVHalfBandOversampling::designHalfBandNow (const FilterShape& shape) { return designMinimax (shape.order, shape.transitionWidth); }

double QXVHalfBandOversampling::magnitudeAt (const std::vector<double>& g, double frequency) noexcept
{
    // H is evaluated at w = 2π·frequency. At frequency 0.25 every cosine term is cos((2m + 1)·π/2)
    // = 0, so any design gives 0.5 there.
    double h = 0.5;
    for (size_t m = 0; m < g.size(); ++m)
        h += g[m] * std::cos ((double) (2 * m + 1) * 2.0 * HALF_BAND_PI * frequency);
    return std::abs (h);
}

// Out-of-range arguments are clamped to at least one channel and to between one and MAX_STAGES
// stages.
QXVHalfBandOversampling::QXVHalfBandOversampling (int numChannels, int numStages)
    : mNumChannels (std::max (1, numChannels)),
      mNumStages (std::clamp (numStages, 1, MAX_STAGES))
{
    mStages.resize ((size_t) mNumStages);
    for (int s = 0; s < mNumStages; ++s)
    {
        auto& stage = mStages[(size_t) s];
        const auto up = designHalfBand (upShape (s));
        const auto down = designHalfBand (downShape (s));
        stage.up.order = upShape (s).order;
        stage.down.order = downShape (s).order;
        // The way up keeps g[m] as its taps and passes the odd phase with gain 1 in _upStage:
        // twice the filter's own g[m] / 2 and 1/2, which makes up for the zeros that doubling the
        // rate inserts. The way down halves g to the filter's own taps and weights the odd phase
        // by 1/2 in _downStage.
        for (auto g : up)
            stage.up.taps.push_back ((float) g);
        for (auto g : down)
            stage.down.taps.push_back ((float) (0.5 * g));
        // For order n the even lines keep 2n + 1 samples and the odd line n + 1, which is how far
        // the reads in _upStage and _downStage reach back.
        stage.up.evenHistory = historyOf (stage.up.order);
        stage.down.evenHistory = historyOf (stage.down.order);
        stage.down.oddHistory = stage.down.order + 1;
    }
}

void QXVHalfBandOversampling::initProcessing (int maxSamples)
{
    // A maximum below 1 is raised to 1.
    mMaxSamples = std::max (1, maxSamples);
    int length = mMaxSamples;
    // Each stage's input is twice the previous one's: with maxSamples 512 and four stages, the
    // lines hold history plus 512, 1024, 2048 and 4096 samples, and the outputs twice that.
    for (auto& stage : mStages)
    {
        stage.up.even.assign ((size_t) mNumChannels, std::vector<float> ((size_t) (stage.up.evenHistory + length), 0.0f));
        stage.down.even.assign ((size_t) mNumChannels, std::vector<float> ((size_t) (stage.down.evenHistory + length), 0.0f));
        stage.down.odd.assign ((size_t) mNumChannels, std::vector<float> ((size_t) (stage.down.oddHistory + length), 0.0f));
        stage.output.setSize (mNumChannels, 2 * length);
        length *= 2;
    }
    // length ends at twice the last stage's input, so the accumulator fits the largest block any
    // _upStage sums (4096 in the example above).
    mAccumulator.assign ((size_t) (length / 2), 0.0f);
    // Zeros every line and output buffer so that a new size starts from silence.
    reset();
}

void QXVHalfBandOversampling::reset() noexcept
{
    for (auto& stage : mStages)
    {
        for (auto* phases : { &stage.up.even, &stage.down.even, &stage.down.odd })
            for (auto& channel : *phases)
                std::fill (channel.begin(), channel.end(), 0.0f);
        stage.output.clear();
    }
}

void QXVHalfBandOversampling::resetChannels (int firstChannel, int numChannels) noexcept
{
    // A negative first channel starts at 0, and the range is cut at each container's channel
    // count.
    const int first = juce::jmax (0, firstChannel);
    for (auto& stage : mStages)
    {
        for (auto* phases : { &stage.up.even, &stage.down.even, &stage.down.odd })
            for (int channel = first; channel < juce::jmin ((int) phases->size(), first + numChannels); ++channel)
                std::fill ((*phases)[(size_t) channel].begin(), (*phases)[(size_t) channel].end(), 0.0f);
        for (int channel = first; channel < juce::jmin (stage.output.getNumChannels(), first + numChannels); ++channel)
            stage.output.clear (channel, 0, stage.output.getNumSamples());
    }
}

int QXVHalfBandOversampling::getLatencyInSamples() const noexcept
{
    // A half-band filter of order n delays by 2n + 1 samples at its stage's output rate.
    int latency = 0;
    for (int s = 0; s < mNumStages; ++s)
    {
        const auto& stage = mStages[(size_t) s];
        // Stage s runs at 2^(s+1) times the input rate, hence the shift. With the shapes above:
        // (37 + 25) >> 1 = 31, (17 + 11) >> 2 = 7, (15 + 9) >> 3 = 3 and (19 + 13) >> 4 = 2. So
        // one to four stages give 31, 38, 41 and 43 input samples, and no shift drops a remainder.
        latency += (historyOf (stage.up.order) + historyOf (stage.down.order)) >> (s + 1);
    }
    return latency;
}

juce::dsp::AudioBlock<float> QXVHalfBandOversampling::processSamplesUp (const juce::dsp::AudioBlock<const float>& input) noexcept
{
    // Channels above getNumChannels() and samples above the prepared maximum are ignored; the
    // counts are kept for processSamplesDown.
    const int channels = std::min ((int) input.getNumChannels(), mNumChannels);
    int length = std::clamp ((int) input.getNumSamples(), 0, mMaxSamples);
    mLastChannels = channels;
    mLastSamples = length;

    // Pointers are held for at most eight channels, and channels beyond that are neither processed
    // nor part of the returned block.
    std::array<const float*, 8> pointers {};
    const int used = std::min (channels, (int) pointers.size());
    for (int c = 0; c < used; ++c)
        pointers[(size_t) c] = input.getChannelPointer ((size_t) c);

    for (auto& stage : mStages)
    {
        // Each stage reads the previous stage's output (the caller's input for the first stage),
        // and the length doubles after each one.
        _upStage (stage, pointers.data(), used, length);
        for (int c = 0; c < used; ++c)
            pointers[(size_t) c] = stage.output.getReadPointer (c);
        length *= 2;
    }
    // A view into the last stage's buffer: a 100-sample input through three stages gives 800
    // samples of the used channels.
    return juce::dsp::AudioBlock<float> (mStages.back().output).getSubBlock (0, (size_t) length).getSubsetChannelBlock (0, (size_t) used);
}

void QXVHalfBandOversampling::processSamplesDown (juce::dsp::AudioBlock<float>& output) noexcept
{
    // Limited to the channels and samples of the last way up, and to eight channels.
    const int channels = std::min ({ (int) output.getNumChannels(), mLastChannels, 8 });
    const int length = std::min ((int) output.getNumSamples(), mLastSamples);

    std::array<float*, 8> out {};
    // Last stage first: each stage halves the rate into the previous stage's output buffer, whose
    // up-path contents have already been read, and stage 0 writes into the caller's block.
    for (int s = mNumStages - 1; s >= 0; --s)
    {
        // The number of samples this stage writes: with 100 output samples, stage 2 writes 400
        // from its 800 input samples.
        const auto stageLength = length << s;
        std::array<const float*, 8> in {};
        for (int c = 0; c < channels; ++c)
        {
            in[(size_t) c] = mStages[(size_t) s].output.getReadPointer (c);
            out[(size_t) c] = s > 0 ? mStages[(size_t) s - 1].output.getWritePointer (c) : output.getChannelPointer ((size_t) c);
        }
        _downStage (mStages[(size_t) s], in.data(), out.data(), channels, stageLength);
    }
}

void QXVHalfBandOversampling::_upStage (Stage& stage, const float* const* input, int numChannels, int numSamples) noexcept
{
    auto& direction = stage.up;
    const int n = direction.order;
    const int history = direction.evenHistory;
    const float* taps = direction.taps.data();
    // One accumulator serves every channel in turn; initProcessing sized it for the largest stage.
    float* __restrict acc = mAccumulator.data();

    for (int c = 0; c < numChannels; ++c)
    {
        float* __restrict line = direction.even[(size_t) c].data();
        // New samples go after the history, so the line is one contiguous run of history +
        // numSamples samples.
        std::memcpy (line + history, input[c], sizeof (float) * (size_t) numSamples);

        // Even outputs: the symmetric pairs around the centre. Odd outputs: the input, delayed.
        const float* base = line + history - n;
        // Cleared because addSymmetricPairs adds to whatever acc holds.
        std::fill (acc, acc + numSamples, 0.0f);
        addSymmetricPairs (acc, base, taps, n, numSamples);

        float* __restrict out = stage.output.getWritePointer (c);
        // Interleaves the pair sums at even indices with the delayed input at odd ones, giving
        // 2·numSamples outputs.
        for (int i = 0; i < numSamples; ++i)
        {
            out[2 * i] = acc[i];
            out[2 * i + 1] = base[i];
        }
        // Keeps the last history samples as the start of the next block's line; memmove is used
        // because the ranges overlap when numSamples < history.
        std::memmove (line, line + numSamples, sizeof (float) * (size_t) history);
    }
}

void QXVHalfBandOversampling::_downStage (Stage& stage, const float* const* input, float* const* output, int numChannels, int numSamples) noexcept
{
    auto& direction = stage.down;
    const int n = direction.order;
    const int evenHistory = direction.evenHistory;
    const int oddHistory = direction.oddHistory;
    const float* taps = direction.taps.data();

    for (int c = 0; c < numChannels; ++c)
    {
        float* __restrict even = direction.even[(size_t) c].data();
        float* __restrict odd = direction.odd[(size_t) c].data();
        const float* __restrict in = input[c];
        // Splits the 2·numSamples input into its even and odd phases, each appended after its own
        // history.
        for (int i = 0; i < numSamples; ++i)
        {
            even[evenHistory + i] = in[2 * i];
            odd[oddHistory + i] = in[2 * i + 1];
        }

        // The centre tap (1/2) meets the odd phase, the pairs the even one.
        float* __restrict out = output[c];
        // Since oddHistory is n + 1, this is the start of the line: the odd phase n + 1 samples
        // behind the newest.
        const float* delayedOdd = odd + oddHistory - n - 1;
        // Writes rather than adds, so out's old contents are dropped before the even-phase pairs
        // are added to it.
        for (int i = 0; i < numSamples; ++i)
            out[i] = 0.5f * delayedOdd[i];
        // The same window as on the way up: the pairs reach from even[i] to even[i + 2n + 1].
        const float* base = even + evenHistory - n;
        addSymmetricPairs (out, base, taps, n, numSamples);

        // Both phases keep their histories for the next block, as on the way up.
        std::memmove (even, even + numSamples, sizeof (float) * (size_t) evenHistory);
        std::memmove (odd, odd + numSamples, sizeof (float) * (size_t) oddHistory);
    }
}
