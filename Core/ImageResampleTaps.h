// The taps of one resampling axis: source sample x covers units
// [x nDst, (x + 1) nDst), output o covers [o nSrc, (o + 1) nSrc), and the
// output's sum weighs each source sample by the units the two share. Output o
// reads mnTaps samples from mpFirst[o] on (the window kept inside the
// source); of these, mpCount[o] from mpSkip[o] on are its own span, the
// others weigh 0.
#pragma once

class CResampleTaps
{
public:
    CResampleTaps(int nSrc, int nDst);
    ~CResampleTaps();
    CResampleTaps(const CResampleTaps&) = delete;
    CResampleTaps& operator=(const CResampleTaps&) = delete;

    // Taps of output o: mpWeights[o * mnTaps + k] for sample mpFirst[o] + k.
    int mfWeight(int o, int k) const { return mpWeights[o * mnTaps + k]; }

    bool mbReady = false;  // false when the tables could not be had
    int mnTaps = 1;
    int* mpFirst = nullptr;
    int* mpSkip = nullptr;
    int* mpCount = nullptr;
    int* mpWeights = nullptr;
};
