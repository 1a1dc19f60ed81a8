#include "QXVFFT.h"

#include <cstring>
#include <fftw3.h>
#include <stdexcept>

namespace
{
fftwf_plan asPlan (void* plan) noexcept { return static_cast<fftwf_plan> (plan); }
} // namespace

QXVFFT::QXVFFTSetup::QXVFFTSetup (int size) : mSize (size)
{
    // Planning overwrites its arrays, so it plans on arrays of its own. Estimated plans: measuring
    // would cost hosts up to a second per plug-in load for a saving of microseconds per hop.
    auto* input = fftwf_alloc_real ((size_t) size + 1);
    auto* output = fftwf_alloc_complex ((size_t) size / 2 + 1);
    mAlignedPlan = fftwf_plan_dft_r2c_1d (size, input, output, FFTW_ESTIMATE);
    mUnalignedPlan = fftwf_plan_dft_r2c_1d (size, input + 1, output, FFTW_ESTIMATE | FFTW_UNALIGNED);
    fftwf_free (input);
    fftwf_free (output);
    if (mAlignedPlan == nullptr || mUnalignedPlan == nullptr)
        throw std::runtime_error ("no FFT plan for this size");
}

QXVFFT::QXVFFTSetup::~QXVFFTSetup()
{
    if (mAlignedPlan != nullptr)
        fftwf_destroy_plan (asPlan (mAlignedPlan));
    if (mUnalignedPlan != nullptr)
        fftwf_destroy_plan (asPlan (mUnalignedPlan));
}

QXVFFT::QXVGlobalFFTSetupPool& QXVFFT::QXVGlobalFFTSetupPool::getInstance()
{
    static QXVGlobalFFTSetupPool pool;
    return pool;
}

std::shared_ptr<QXVFFT::QXVFFTSetup> QXVFFT::QXVGlobalFFTSetupPool::getSetup (int size)
{
    // The planner is not thread-safe: every plan of the process is made under this mutex.
    std::lock_guard<std::mutex> lock (mMutex);
    auto& setup = mSetups[size];
    if (setup == nullptr)
        setup = std::make_shared<QXVFFTSetup> (size);
    return setup;
}

int QXVFFT::QXVGlobalFFTSetupPool::getNumSetups()
{
    std::lock_guard<std::mutex> lock (mMutex);
    return (int) mSetups.size();
}

QXVFFT::QXVFFT (int order)
    : mOrder (order), mSize (1 << order), mSetup (QXVGlobalFFTSetupPool::getInstance().getSetup (mSize)),
      mWorkArea ((size_t) mSize + 2, 0.0f)
{
}

void QXVFFT::performRealForwardOrdered (const float* input, float* output) noexcept
{
    auto* spectrum = reinterpret_cast<fftwf_complex*> (mWorkArea.data());
    // The fast plan was made for input on the platform's preferred alignment; other input takes
    // the slower plan. Executing a shared plan on new arrays is thread-safe.
    auto* in = const_cast<float*> (input);
    if (fftwf_alignment_of (in) == 0)
        fftwf_execute_dft_r2c (asPlan (mSetup->mAlignedPlan), in, spectrum);
    else
        fftwf_execute_dft_r2c (asPlan (mSetup->mUnalignedPlan), in, spectrum);

    // Half-complex bins 0 .. size/2 become the ordered layout: both real-only terms first.
    const float* halfComplex = mWorkArea.data();
    output[0] = halfComplex[0];
    output[1] = halfComplex[mSize];
    std::memcpy (output + 2, halfComplex + 2, sizeof (float) * (size_t) (mSize - 2));
}
