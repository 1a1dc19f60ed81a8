#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <vector>
#include <xsimd/memory/xsimd_aligned_allocator.hpp>

// Float storage for vector arithmetic and the FFT: 64-byte aligned.
using QXVAlignedFloats = std::vector<float, xsimd::aligned_allocator<float, 64>>;

// A real forward FFT of a power-of-two size. Set-ups are costly to make, so one is made per size
// and shared by every FFT of that size in the process. The transform writes the ordered layout:
// slot 0 the DC term, slot 1 the Nyquist term, then the real and imaginary parts of bins
// 1 .. size/2 - 1 at 2k and 2k + 1. Real-time safe once built: transforming never allocates.
class QXVFFT
{
public:
    // A real-transform set-up for one size; destroyed with its last reference.
    class QXVFFTSetup
    {
    public:
        explicit QXVFFTSetup (int size);
        ~QXVFFTSetup();
        QXVFFTSetup (const QXVFFTSetup&) = delete;
        QXVFFTSetup& operator= (const QXVFFTSetup&) = delete;

        const int mSize;

    private:
        friend class QXVFFT;
        void* mAlignedPlan = nullptr;   // for input on the platform's preferred alignment
        void* mUnalignedPlan = nullptr; // for any other input
    };

    // The process's set-ups, one per size, made on first request and kept until exit.
    class QXVGlobalFFTSetupPool
    {
    public:
        static QXVGlobalFFTSetupPool& getInstance();
        std::shared_ptr<QXVFFTSetup> getSetup (int size);
        int getNumSetups();

    private:
        QXVGlobalFFTSetupPool() = default;
        std::map<int, std::shared_ptr<QXVFFTSetup>> mSetups;
        std::mutex mMutex;
    };

    // order: log2 of the size, 1 .. 24.
    explicit QXVFFT (int order);

    int getOrder() const noexcept { return mOrder; }
    int getSize() const noexcept { return mSize; }
    const std::shared_ptr<QXVFFTSetup>& getSetup() const noexcept { return mSetup; }

    // The transform's scratch: the platform's half-complex result lands here before it is put in
    // order, so every size keeps one of size + 2 floats and the transform never allocates.
    const QXVAlignedFloats& getWorkArea() const noexcept { return mWorkArea; }

    // Forward transform of `size` real samples into the ordered layout above; `input` and
    // `output` (each `size` floats) may be the same array.
    void performRealForwardOrdered (const float* input, float* output) noexcept;

private:
    const int mOrder;
    const int mSize;
    std::shared_ptr<QXVFFTSetup> mSetup;
    QXVAlignedFloats mWorkArea;
};
